// The scene transitions drawn by the OpenGL renderer in a real (Xvfb)
// window: the fade, the cross-fade, the slides and the iris read back at the
// start, at half time and finished, checked pixel by pixel. The live game is
// a green screen painted on the paint signal; the two captured scenes of the
// cross-fade and the slides are red (old) and blue (new).
//
// A transition draws frames only while its time is short of the duration,
// so its finished state is the one frame a transition without duration
// shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baselib/signalslot.h"
#include "graphicslib/graphicsOGL.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/gl_test_window.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 100;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

using TFrame = std::vector<uint32_t>;  // 0xBBGGRR, top row first

// Keeps every presented frame, read as a capture reads it (before the frame
// ends), and moves the clock on by the step.
class TFrameKeepingRenderer : public TGraphicsOGL {
 public:
  TFrameKeepingRenderer(TFixedClock& clock, int stepMs)
      : TGraphicsOGL(nullptr, false, true, 4096, 0, 0, false), clock_(clock), stepMs_(stepMs) {}

  std::vector<TFrame> frames;

  void EndFrame(bool present) override {
    if (present) KeepFrame();
    TGraphicsOGL::EndFrame(present);
    if (present) clock_.Advance(stepMs_);
  }

 private:
  void KeepFrame() {
    int width = 0, height = 0;
    const uint8_t* rgb = ReadFrame(width, height);
    TFrame frame(static_cast<size_t>(width) * height);
    for (int y = 0; rgb && y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = rgb + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
        frame[static_cast<size_t>(y) * width + x] = p[0] | (p[1] << 8) | (p[2] << 16);
      }
    frames.push_back(std::move(frame));
  }

  TFixedClock& clock_;
  int stepMs_;
};

// The game: a green screen.
class TGreenGame : public TSignalSlot {
 public:
  explicit TGreenGame(TGraphicsInterface& renderer) : renderer_(renderer) {}
  int updates = 0;
  void OnSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.code = 0;
    if (message.code == kSignalFrameUpdate) ++updates;
    if (message.code == kSignalPaint) renderer_.FillRect({0, 0, kWidth, kHeight}, kGreen, 1.0f);
  }

 private:
  TGraphicsInterface& renderer_;
};

uint32_t At(const TFrame& frame, int x, int y) { return frame[static_cast<size_t>(y) * kWidth + x]; }

MATCHER_P(IsColour, expected, "") {
  *result_listener << std::hex << "0x" << arg;
  return IsNearColour(arg, expected, 4);
}

struct Pixel {
  int x, y;
  uint32_t colour;
};

class TransitionsOGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TGLTestWindow::HasDisplay()) GTEST_SKIP() << "no X display; drawing tests run under xvfb-run";
    window_ = std::make_unique<TGLTestWindow>(kWidth, kHeight);
    ASSERT_TRUE(window_->Ok()) << window_->Error();
    gfx_ = std::make_unique<TFrameKeepingRenderer>(clock_, 500);
    gfx_->SetTexturePageSize(std::min(gfx_->QueryMaxTextureSize(), 1024));
    TRect letterbox;
    ASSERT_TRUE(gfx_->Init({kWidth, kHeight}, {kWidth, kHeight}, letterbox));
    game_ = std::make_unique<TGreenGame>(*gfx_);
  }
  void TearDown() override {
    if (gfx_) EXPECT_FALSE(gfx_->CheckLastError());
    gfx_.reset();
    window_.reset();
  }

  // A screen of one colour captured as the transitions' scene pictures are.
  TSpriteTexture* CaptureScreenOf(uint32_t colour) {
    gfx_->BeginFrame();
    gfx_->FillRect({0, 0, kWidth, kHeight}, static_cast<int>(colour), 1.0f);
    TSpriteTexture* picture = nullptr;
    EXPECT_TRUE(gfx_->CaptureScreenTexture(picture));
    gfx_->EndFrame(false);
    return picture;
  }
  // Plays the kind over durationMs (frames 500 ms apart) and answers the frames.
  std::vector<TFrame> Play(int kind, int durationMs) {
    TSpriteTexture* oldPicture = nullptr;
    TSpriteTexture* newPicture = nullptr;
    if (kind >= 4 && kind <= 6) {
      oldPicture = CaptureScreenOf(kRed);
      newPicture = CaptureScreenOf(kBlue);
    }
    gfx_->frames.clear();
    gfx_->PlayTransition(kind, durationMs, oldPicture, newPicture, nullptr, game_.get());
    return gfx_->frames;
  }
  static void ExpectPixels(const TFrame& frame, const std::vector<Pixel>& pixels, const char* when) {
    for (const Pixel& p : pixels)
      EXPECT_THAT(At(frame, p.x, p.y), IsColour(p.colour)) << when << " at (" << p.x << ", " << p.y << ")";
  }

  TFixedClock clock_{10000};
  std::unique_ptr<TGLTestWindow> window_;
  std::unique_ptr<TFrameKeepingRenderer> gfx_;
  std::unique_ptr<TGreenGame> game_;
};

// Half of green under black at alpha 0.5, and the like.
constexpr uint32_t kHalfGreen = 0x008000;
constexpr uint32_t kRedBlue = 0x800080;

}  // namespace

TEST_F(TransitionsOGLTest, FadeOutToBlack) {
  const auto frames = Play(2, 1000);
  ASSERT_EQ(frames.size(), 3u);  // 0 ms, 500 ms and the cleared frame
  ExpectPixels(frames[0], {{10, 10, kGreen}, {190, 90, kGreen}}, "start");
  ExpectPixels(frames[1], {{10, 10, kHalfGreen}, {100, 50, kHalfGreen}, {190, 90, kHalfGreen}}, "half");
  ExpectPixels(frames[2], {{10, 10, kBlack}, {190, 90, kBlack}}, "cleared");
  EXPECT_EQ(game_->updates, 2);
  const auto done = Play(2, 0);
  ASSERT_EQ(done.size(), 2u);
  ExpectPixels(done[0], {{10, 10, kBlack}, {100, 50, kBlack}, {190, 90, kBlack}}, "finished");
}

TEST_F(TransitionsOGLTest, FadeInFromBlack) {
  const auto frames = Play(1, 1000);
  ASSERT_EQ(frames.size(), 4u);  // the black start frames, then 0 ms and 500 ms
  ExpectPixels(frames[1], {{100, 50, kBlack}}, "black start");
  ExpectPixels(frames[2], {{10, 10, kBlack}, {190, 90, kBlack}}, "start");
  ExpectPixels(frames[3], {{10, 10, kHalfGreen}, {190, 90, kHalfGreen}}, "half");
  const auto done = Play(1, 0);
  ExpectPixels(done.back(), {{10, 10, kGreen}, {190, 90, kGreen}}, "finished");
}

TEST_F(TransitionsOGLTest, CrossFadeBlendsTheOldSceneIntoTheNew) {
  const auto frames = Play(4, 1000);
  ASSERT_EQ(frames.size(), 2u);
  ExpectPixels(frames[0], {{5, 5, kRed}, {195, 95, kRed}}, "start");
  ExpectPixels(frames[1], {{5, 5, kRedBlue}, {100, 50, kRedBlue}, {195, 95, kRedBlue}}, "half");
  const auto done = Play(4, 0);
  ASSERT_EQ(done.size(), 1u);
  ExpectPixels(done[0], {{5, 5, kBlue}, {195, 95, kBlue}}, "finished");
}

TEST_F(TransitionsOGLTest, SlidesMoveBothScenesByTheElapsedShare) {
  const auto left = Play(5, 1000);
  ASSERT_EQ(left.size(), 2u);
  ExpectPixels(left[0], {{0, 50, kRed}, {199, 50, kRed}}, "left start");
  // At half time the old scene's right half fills x 0..99, the new scene's
  // left half x 100..199.
  ExpectPixels(left[1], {{2, 50, kRed}, {97, 50, kRed}, {102, 50, kBlue}, {197, 50, kBlue}}, "left half");
  ExpectPixels(Play(5, 0)[0], {{0, 50, kBlue}, {199, 50, kBlue}}, "left finished");

  const auto right = Play(6, 1000);
  ASSERT_EQ(right.size(), 2u);
  ExpectPixels(right[0], {{0, 50, kRed}, {199, 50, kRed}}, "right start");
  ExpectPixels(right[1], {{2, 50, kBlue}, {97, 50, kBlue}, {102, 50, kRed}, {197, 50, kRed}}, "right half");
  ExpectPixels(Play(6, 0)[0], {{0, 50, kBlue}, {199, 50, kBlue}}, "right finished");
}

// On 200 x 100 the iris square is 240 wide at most, centred on (100, 50);
// the disc inside it has a radius of 127/256 of its side.
TEST_F(TransitionsOGLTest, IrisClosesAndOpensAroundTheCentre) {
  const auto closing = Play(8, 1000);
  ASSERT_EQ(closing.size(), 3u);  // 0 ms, 500 ms, the cleared frame
  // At 0 the disc (radius 119) shows all but the far corners.
  ExpectPixels(closing[0], {{100, 50, kGreen}, {20, 50, kGreen}, {180, 50, kGreen}, {100, 2, kGreen}}, "start");
  // At half the square is 120 wide (x 40..159, y -10..109): the disc, radius
  // 59.5, shows the centre; black covers the sides and what lies off the disc.
  ExpectPixels(closing[1], {{100, 50, kGreen}, {100, 10, kGreen}, {60, 50, kGreen}, {140, 50, kGreen},
                            {20, 50, kBlack}, {180, 50, kBlack}, {50, 5, kBlack}, {150, 95, kBlack}},
               "half");
  ExpectPixels(closing[2], {{100, 50, kBlack}}, "cleared");
  ExpectPixels(Play(8, 0)[0], {{100, 50, kBlack}, {0, 0, kBlack}, {199, 99, kBlack}}, "closed");

  const auto opening = Play(9, 1000);
  ASSERT_EQ(opening.size(), 2u);
  ExpectPixels(opening[0], {{100, 50, kBlack}, {99, 49, kBlack}, {0, 0, kBlack}, {199, 99, kBlack}}, "shut");
  ExpectPixels(opening[1], {{100, 50, kGreen}, {60, 50, kGreen}, {20, 50, kBlack}, {50, 5, kBlack}}, "half");
  ExpectPixels(Play(9, 0)[0], {{100, 50, kGreen}, {10, 50, kGreen}, {190, 50, kGreen}, {100, 1, kGreen}}, "open");
}
