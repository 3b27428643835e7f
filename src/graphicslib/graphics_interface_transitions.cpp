// The blocking scene transitions: fades from and to black, the cross-fade,
// the two slides and the iris. Each plays its own frames on the main thread
// until its time has passed; the game goes on meanwhile only through the
// signals sent to the game control and the sound engine.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "baselib/clock.h"
#include "baselib/signalslot.h"
#include "baselib/stopwatch.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/sprite_texture.h"

namespace {

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;
// The iris mask: a disc of radius 127 in a 256 x 256 square, opaque black
// around it; the square is drawn 1.2 times the screen width at its widest,
// so the disc then clears the screen's corners on every usual aspect.
constexpr int kIrisSide = 256;
constexpr int kIrisRadiusSquared = 127 * 127;
constexpr float kIrisWidthFactor = 1.2f;

// How far the transition is, 0..1 (more when the clock ran past the end).
// Without a duration there is nothing to divide by: it is complete at once.
float Progress(int elapsedMs, int durationMs) {
  if (durationMs <= 0) return 1.0f;
  return static_cast<float>(elapsedMs) / static_cast<float>(durationMs);
}

std::vector<uint8_t> MakeIrisMask() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kIrisSide) * kIrisSide * 4, 0);
  uint8_t* p = pixels.data();
  for (int y = 127; y >= -128; --y)
    for (int x = 127; x >= -128; --x, p += 4)
      if (x * x + y * y >= kIrisRadiusSquared) p[3] = 255;  // black, opaque
  return pixels;
}

class TTransition {
 public:
  TTransition(TGraphicsInterface& renderer, TSignalSlot* sound, TSignalSlot* game)
      : renderer_(renderer), sound_(sound), game_(game) {
    width_ = renderer.GetRenderWidth();
    height_ = renderer.GetRenderHeight();
    // Captured screens have the size of what capture reads.
    source_ = renderer.IsFramebufferInUse() ? TRect{0, 0, width_, height_}
                                            : TRect{0, 0, renderer.GetLetterbox().width, renderer.GetLetterbox().height};
  }

  void Fade(int kind, int durationMs) {
    if (kind == kTransitionFadeIn) {
      renderer_.BeginFrame();
      renderer_.EndFrame(true);
      renderer_.BeginFrame();
      PaintGame();
      FillScreen(1.0f);
      renderer_.EndFrame(true);
    }
    Loop(durationMs, [&](float progress) {
      const float alpha = kind == kTransitionFadeIn ? std::max(0.0f, 1.0f - progress) : std::min(1.0f, progress);
      renderer_.BeginFrame();
      PaintGame();
      FillScreen(alpha);
      renderer_.EndFrame(true);
    });
    if (kind == kTransitionFadeOut) ShowClearedFrame();
  }

  void CrossFade(int durationMs, TSpriteTexture* oldPicture, TSpriteTexture* newPicture) {
    Loop(durationMs, [&](float progress) {
      renderer_.BeginFrame();
      DrawPicture(oldPicture, 0, 1.0f);
      DrawPicture(newPicture, 0, std::min(1.0f, progress));
      StepSoundFade(0);
      renderer_.EndFrame(true);
    });
  }

  void Slide(int kind, int durationMs, TSpriteTexture* oldPicture, TSpriteTexture* newPicture) {
    Loop(durationMs, [&](float progress) {
      const int shift = static_cast<int>(progress * static_cast<float>(width_));
      const int x = kind == kTransitionSlideLeft ? -shift : shift;
      renderer_.BeginFrame();
      DrawPicture(oldPicture, x, 1.0f);
      DrawPicture(newPicture, kind == kTransitionSlideLeft ? x + width_ : x - width_, 1.0f);
      Send(game_, TSignalMessage(kSignalPaintInterfaces));
      StepSoundFade(0);
      renderer_.EndFrame(true);
    });
  }

  void Iris(int kind, int durationMs) {
    const std::vector<uint8_t> pixels = MakeIrisMask();
    TSpriteTexture* mask = nullptr;
    if (!renderer_.CreateSpriteTexture(mask, pixels.data(), kIrisSide, kIrisSide, 4, kIrisSide * 4, true)) {
      renderer_.ReleaseSpriteTexture(mask);
      return;
    }
    const float widest = static_cast<float>(width_) * kIrisWidthFactor;
    const int centreX = width_ / 2;
    const int centreY = height_ / 2;
    Loop(durationMs, [&](float progress) {
      const float size = kind == kTransitionIrisClosing ? widest - progress * widest : progress * widest;
      const int half = std::clamp(static_cast<int>(size), 0, static_cast<int>(widest)) / 2;
      const int left = centreX - half;
      const int top = centreY - half;
      const int side = 2 * half;
      renderer_.BeginFrame();
      PaintGame();
      renderer_.DrawSprite(mask, {0, 0, kIrisSide, kIrisSide},
                           {static_cast<float>(left), static_cast<float>(top), static_cast<float>(side),
                            static_cast<float>(side)},
                           1.0f, false, kWhite, -1);
      // Black wherever the square leaves the screen uncovered.
      const int bottom = top + side - 1;
      const int right = left + side - 1;
      if (top > 0) renderer_.FillRect({0, 0, width_, top}, kBlack, 1.0f);
      if (bottom < height_) renderer_.FillRect({0, bottom, width_, height_ - bottom}, kBlack, 1.0f);
      if (left > 0) renderer_.FillRect({0, 0, left, height_}, kBlack, 1.0f);
      if (right < width_) renderer_.FillRect({right, 0, width_ - right, height_}, kBlack, 1.0f);
      renderer_.EndFrame(true);
    });
    if (kind == kTransitionIrisClosing) ShowClearedFrame();
    renderer_.ReleaseSpriteTexture(mask);
  }

  void Finish(TSpriteTexture* oldPicture, TSpriteTexture* newPicture) {
    StepSoundFade(1);
    renderer_.ReleaseSpriteTexture(oldPicture);
    renderer_.ReleaseSpriteTexture(newPicture);
  }

 private:
  // At least one frame; then frames while the time after a frame is short
  // of the duration.
  template <typename TFrame>
  void Loop(int durationMs, TFrame frame) {
    TStopwatch stopwatch;
    stopwatch.Restart();
    do {
      frame(Progress(stopwatch.Elapsed(), durationMs));
      GetClock().OnFrameShown();
    } while (stopwatch.Elapsed() < durationMs);
  }

  void Send(TSignalSlot* receiver, const TSignalMessage& message) {
    if (!receiver) return;
    TSignalMessage reply;
    receiver->OnSignal(message, reply);
  }
  // The live game: one frame of logic, then its picture.
  void PaintGame() {
    Send(game_, TSignalMessage(kSignalFrameUpdate, 0));
    Send(game_, TSignalMessage(kSignalPaint, 0));
  }
  void StepSoundFade(int finish) { Send(sound_, TSignalMessage(kSignalSoundFadeStep, finish)); }
  void FillScreen(float alpha) { renderer_.FillRect({0, 0, width_, height_}, kBlack, alpha); }
  void DrawPicture(TSpriteTexture* picture, int x, float alpha) {
    if (!picture) return;
    renderer_.DrawSprite(picture, source_,
                         {static_cast<float>(x), 0.0f, static_cast<float>(width_), static_cast<float>(height_)},
                         alpha, false, kWhite, -1);
  }
  void ShowClearedFrame() {
    renderer_.BeginFrame();
    renderer_.EndFrame(true);
  }

  TGraphicsInterface& renderer_;
  TSignalSlot* sound_;
  TSignalSlot* game_;
  int width_ = 0;
  int height_ = 0;
  TRect source_;
};

}  // namespace

void TGraphicsInterface::PlayTransition(int kind, int durationMs, TSpriteTexture* oldPicture,
                                        TSpriteTexture* newPicture, TSignalSlot* soundEngine,
                                        TSignalSlot* gameControl) {
  TTransition transition(*this, soundEngine, gameControl);
  switch (kind) {
    case kTransitionFadeIn:
    case kTransitionFadeOut: transition.Fade(kind, durationMs); break;
    case kTransitionCrossFade: transition.CrossFade(durationMs, oldPicture, newPicture); break;
    case kTransitionSlideLeft:
    case kTransitionSlideRight: transition.Slide(kind, durationMs, oldPicture, newPicture); break;
    case kTransitionIrisClosing:
    case kTransitionIrisOpening: transition.Iris(kind, durationMs); break;
    default: break;
  }
  transition.Finish(oldPicture, newPicture);
}
