// One frame of a shown scene through the OpenGL renderer: 300 scene objects
// (30 of them playing an animation, some of those moving), 8 characters lit
// by the scene's light map, the draw order sorted and the snoop fade stepped
// as the game control does every frame, then the scene painted. Beside it,
// in the same run and window, the same sprite list (recorded from one
// painted frame) drawn straight through the graphics interface: the ratio
// is what the scene's own work (animations, draw order, fades, light-map
// lookups, picture placement) adds to bare sprite drawing.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "benchRenderer.h"
#include "frameRate.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/picture.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "testsupport/runtime_fixture.h"

namespace {

constexpr int kGameWidth = 1024;
constexpr int kGameHeight = 768;
// The first kAnimated of the kObjects objects get an animation and the other 270 get a placed
// picture, so the frame mixes both kinds of scene object.
constexpr int kObjects = 300;
constexpr int kAnimated = 30;
constexpr int kCharacters = 8;
// The 270 picture objects cycle through these pictures by i % 24: object 30 uses picture 6, and
// object 54 uses it again.
constexpr int kDistinctPictures = 24;
// Each scene frame moves the fixture clock on by this much before animations update, so animations
// step at 62.5 game frames a second however long a frame really takes.
constexpr int kFrameMs = 16;

// The OpenGL renderer, which can also keep the sprites of a frame.
class TKeepingRenderer : public TGraphicsOGL {
 public:
  TKeepingRenderer() : TGraphicsOGL(nullptr, false, false, 65536, 0, 0, false) {}

  // Holds every DrawSprite argument except the program, so a recorded frame can be replayed as it
  // was drawn; the replay passes -1 as the program.
  struct TSpriteDraw {
    TSpriteTexture* texture;
    TRect source;
    TRectF dest;
    float alpha;
    bool mirrored;
    int tint;
  };
  // Only while this is true does DrawSprite append to kept; KeepOneFrame sets it around exactly
  // one painted frame.
  bool keeping = false;
  // Stores the texture pointers as given, so replaying them depends on those textures still
  // existing.
  std::vector<TSpriteDraw> kept;

  void DrawSprite(TSpriteTexture* texture, const TRect& source, const TRectF& dest, float alpha, bool mirrored,
                  int tint, int program) override {
    // Recording comes before forwarding, so the kept frame is also a real, drawn frame rather than
    // a dry run.
    if (keeping) kept.push_back({texture, source, dest, alpha, mirrored, tint});
    TGraphicsOGL::DrawSprite(texture, source, dest, alpha, mirrored, tint, program);
  }
};

// A character drawn as one picture in the light-map colour where it stands.
class TLitCharacter : public TGCharacter {
 public:
  TLitCharacter(const TObjectHandle& character, const std::string& picture, THScene& scene)
      : TGCharacter(character), picture_(TSprite(std::filesystem::path(picture)), false), scene_(scene) {}
  void Draw() override {
    const TPoint at = handle_.GetPoint(xmlname::CharacterPosition);
    // Puts the character's point at the bottom centre of the 32x64 figure: a character at
    // (100,300) covers x 84 to 116 and y 236 to 300.
    picture_.SetPosition({at.x - 16, at.y - 64}, -1.0f);
    // The light colour is looked up at the foot point, not at the picture's corner.
    picture_.Draw(1.0f, scene_.GetLightColor(at));
  }

 private:
  TPictureIO picture_;
  THScene& scene_;
};

// Owns the window, renderer, scene and characters for the whole run; ready_ turns true only after
// every setup step succeeds.
class TSceneBench {
 public:
  TSceneBench() : window_(kGameWidth, kGameHeight) {
    // On failure renderer_ stays null and ready_ false, so callers check Ready() before anything
    // that touches renderer_.
    if (!window_.Ok()) return;
    renderer_ = std::make_unique<TKeepingRenderer>();
    // Pages are the driver's largest texture size or 2048, whichever is smaller.
    renderer_->SetTexturePageSize(std::min(renderer_->QueryMaxTextureSize(), 2048));
    TRect letterbox;
    if (!renderer_->Init({kGameWidth, kGameHeight}, {kGameWidth, kGameHeight}, letterbox)) return;
    // Swap interval 0 keeps EndFrame from waiting for vertical sync, so frame times measure the
    // work itself.
    SDL_GL_SetSwapInterval(0);
    // Routes the scene's and pictures' drawing through this renderer; the destructor puts the
    // fixture's graphics back.
    SetGraphics(renderer_.get());
    runtime_.control.SetGameSize(kGameWidth, kGameHeight);
    runtime_.control.scene = &scene_;
    runtime_.control.SetScenePaintControl(&scene_);
    Build();
    ready_ = true;
  }
  ~TSceneBench() {
    scene_.ClearSceneObjects();
    // Cleared by hand because scene_ is declared after characters_ and would otherwise be
    // destroyed first while the characters still refer to it.
    characters_.clear();
    // Running animations are held at class level, outside the scene, so they are removed here
    // explicitly.
    TGAnimation::DeleteAllRunningAnimations();
    if (renderer_) renderer_->ClearSpriteCache();
    SetGraphics(&runtime_.graphics);
  }

  bool Ready() const { return ready_; }
  // Counts the draws recorded by KeepOneFrame, not those of the latest frame.
  size_t SpritesPerFrame() const { return renderer_->kept.size(); }
  int RunningAnimations() const { return TGAnimation::GetRunningAnimationCount(); }

  // What the game control and the master control do for the scene each frame.
  void PaintSceneFrame() {
    // The clock moves before animations update so they see the new time, and painting comes last
    // so it shows this frame's animation step, sort and fade.
    runtime_.clock.Advance(kFrameMs);
    TGAnimation::UpdateRunningAnimations();
    scene_.SortObjectsByDrawOrder();
    scene_.UpdateSnoopFade();
    renderer_->BeginFrame();
    scene_.Paint();
    renderer_->EndFrame(true);
  }
  void KeepOneFrame() {
    // Clearing first means a second call records one frame rather than two.
    renderer_->kept.clear();
    renderer_->keeping = true;
    PaintSceneFrame();
    renderer_->keeping = false;
  }
  void DrawKeptSprites() {
    renderer_->BeginFrame();
    // With keeping false the override only forwards: no animation, sorting, fade or light lookup
    // happens, so this is the bare drawing baseline.
    for (const auto& s : renderer_->kept)
      renderer_->DrawSprite(s.texture, s.source, s.dest, s.alpha, s.mirrored, s.tint, -1);
    renderer_->EndFrame(true);
  }

 private:
  void Build() {
    TTestProject& project = runtime_.project;
    TObjectHandle room = project.scene;
    room.SetSprite(xmlname::SceneSprite,
                   TSprite(std::filesystem::path(project.Picture("background", kGameWidth, kGameHeight, 0x305070))),
                   2);
    room.SetRect(xmlname::SceneScrollableArea, {0, 0, kGameWidth, kGameHeight}, 2);
    // The light map is a quarter of the game size on each side.
    room.SetPath(xmlname::SceneLightMap, project.Picture("lightmap", 256, 192, 0x80C0F0), 2);
    room.SetInt(xmlname::SceneBrightness, 90, 2);

    std::vector<TObjectHandle> sprites;
    for (int i = 0; i < kDistinctPictures; ++i) {
      // Picture i is (40 + i) by (56 - i), so picture 0 is 40x56 and picture 23 is 63x33.
      TObjectHandle sprite = project.game.CreateObject(eSprites, TObjectHandle(), -1);
      TSprite value(std::filesystem::path(project.Picture("object" + std::to_string(i), 40 + i, 56 - i,
                                                          0x102030u * static_cast<uint32_t>(i + 1))));
      sprite.SetSprite(xmlname::SpriteSprite, value, 2);
      sprites.push_back(sprite);
    }
    const TVSprite frames = project.Frames({"f1", "f2", "f3", "f4"}, 48, 48);
    // A fixed seed places the same objects the same way on every run; the braced arguments are
    // drawn x before y.
    std::mt19937 random(11);
    // Positions keep a 64-pixel margin, and draw-order centres range over 0 to kGameHeight.
    std::uniform_int_distribution<int> x(0, kGameWidth - 64), y(0, kGameHeight - 64), order(0, kGameHeight);
    for (int i = 0; i < kObjects; ++i) {
      TObjectHandle object = project.Object(room, "Object" + std::to_string(i), {x(random), y(random)});
      object.SetInt(xmlname::ObjectCenter, order(random), 2);
      if (i < kAnimated) {
        TObjectHandle animation =
            project.Animation(object, xmlname::ObjectAnimations, "Play" + std::to_string(i), frames, 50, 0);
        animation.SetPoint(xmlname::AnimationPosition, object.GetPoint(xmlname::ObjectPosition), 2);
        // Every third animated object moves (i = 0, 3, ..., 27), which is 10 of the 30.
        animation.SetBool(xmlname::AnimationMove, i % 3 == 0, 2);
        object.AddLink(xmlname::ObjectAnimation, animation, false);
      } else {
        TSprite placed = sprites[i % kDistinctPictures].GetSprite(xmlname::SpriteSprite);
        placed.SetPosition(object.GetPoint(xmlname::ObjectPosition), -1.0f);
        // Each object gets its own sprite object holding a positioned TSprite value, while only 24
        // picture files are shared.
        TObjectHandle sprite = project.game.CreateObject(eSprites, TObjectHandle(), -1);
        sprite.SetSprite(xmlname::SpriteSprite, placed, 2);
        object.AddLink(xmlname::ObjectSprite, sprite, false);
      }
    }
    const std::string figure = project.Picture("character", 32, 64, 0xE0E0E0);
    for (int i = 0; i < kCharacters; ++i) {
      TObjectHandle character = project.Character("Character" + std::to_string(i), room);
      // Characters stand from (100,300) to (800,580), each 100 right and 40 down of the last.
      character.SetPoint(xmlname::CharacterPosition, {100 + 100 * i, 300 + 40 * i}, 2);
      characters_.push_back(std::make_unique<TLitCharacter>(character, figure, scene_));
      // The control keeps raw pointers; ownership stays in characters_.
      runtime_.control.characters.push_back(characters_.back().get());
    }
    // The scene is shown only after all its objects, animations and characters exist.
    scene_.ShowSceneRegistered(room, false);
  }

  TRuntimeFixture runtime_;
  // Declared before renderer_, so the window and its context exist when the renderer is made and
  // are destroyed after it.
  TGLTestWindow window_;
  std::unique_ptr<TKeepingRenderer> renderer_;
  std::vector<std::unique_ptr<TLitCharacter>> characters_;
  THScene scene_;
  bool ready_ = false;
};

std::unique_ptr<TSceneBench> bench;
double sceneFrameMs = 0;
double spriteFrameMs = 0;

template <typename Draw>
void RunFrames(benchmark::State& state, Draw draw, double& frameMs) {
  frameMs = TimeFrameMs(state, bench && bench->Ready(), "no OpenGL window", draw);
  // A result of zero or less counts as no measurement and leaves the sprite counter unset.
  if (frameMs <= 0) return;
  state.counters["sprites/frame"] = static_cast<double>(bench->SpritesPerFrame());
}

void BM_SpriteListThroughInterface(benchmark::State& state) {
  RunFrames(state, [] { bench->DrawKeptSprites(); }, spriteFrameMs);
}
void BM_ScenePaint(benchmark::State& state) {
  RunFrames(state, [] { bench->PaintSceneFrame(); }, sceneFrameMs);
  if (bench) state.counters["running animations"] = bench->RunningAnimations();
}

// Real time, because GPU work and buffer swaps do not appear in CPU time.
BENCHMARK(BM_SpriteListThroughInterface)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ScenePaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench = std::make_unique<TSceneBench>();
  // Records the sprite list before any benchmark runs, so the sprite-list benchmark has something
  // to replay; this also moves the scene on one frame.
  if (bench->Ready()) bench->KeepOneFrame();
  benchmark::RunSpecifiedBenchmarks();
  // A 4.0 ms scene frame against 1.0 ms for its sprites prints a ratio of 4.00.
  if (sceneFrameMs > 0 && spriteFrameMs > 0)
    std::printf("Scene frame %.3f ms, the same %zu sprites through the graphics interface %.3f ms, ratio %.2f\n",
                sceneFrameMs, bench->SpritesPerFrame(), spriteFrameMs, sceneFrameMs / spriteFrameMs);
  // Tears down the scene, renderer and window before the benchmark library shuts down.
  bench.reset();
  benchmark::Shutdown();
  return 0;
}
