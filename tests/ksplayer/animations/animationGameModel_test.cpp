// A running animation of an outfit with a 3-D model, in a real (Xvfb, Mesa)
// context: the model is loaded, read and shared through the cache, its
// speed normalised, its picture drawn at the animation's place as the frame
// timer runs, its key frames raise the frame events, hit tests go through
// the drawn picture, and hiding the animation unloads the model.
#include <gtest/gtest.h>

#include <fstream>

#include "graphicslib/picture.h"
#include "ksplayer/animations/animationGame.h"
#include "modellib/modelAnimation.h"
#include "modellib/modelCache.h"
#include "modellib/modelFiles.h"
#include "modellib/modelGLFixture.h"
#include "testsupport/runtime_fixture.h"
#include "testsupport/test_drawn_object.h"

namespace {

using namespace xmlname;

class ModelAnimationGameTest : public TModelGLTest {
 protected:
  void SetUp() override {
    TModelGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    TTestProject& project = runtime.project;
    // A box turning once in two seconds, bobbing up at one second.
    modelFile_ = (project.Dir() / "crystal.gltf").string();
    std::ofstream(modelFile_) << modelfiles::SpinningGltf(
        modelfiles::Box({-0.4f, 0, -0.1f}, {0.4f, 1, 0.1f}, {1, 0, 0, 1}), 2.0f, 0.3f);
    const TObjectHandle character = project.Character("Crystal", project.scene);
    outfit_ = project.Outfit(character);
    outfit_.SetPath(OutfitModel, modelFile_, kWriteOnChange);
    outfit_.SetInt(OutfitModelShadow, 0, kWriteOnChange);
    outfit_.SetInt(OutfitModelAmbientOcclusion, 0, kWriteOnChange);
    animation_ = project.Animation(outfit_, OutfitCharacterAnimations, "Spin", {});
    animation_.SetInt(AnimationModelAnimIndex, 0, kWriteOnChange);
    animation_.SetInt(AnimationModelAnimSpeed, 0, kWriteOnChange);
    animation_.SetPoint(AnimationPosition, {32, 56}, kWriteOnChange);
    project.FrameEvent(animation_, 1, (project.Dir() / "chime.ogg").string());
  }
  // The model goes while its renderer is there.
  void TearDown() override {
    TGAnimation::DeleteAllRunningAnimations();
    TModelCache::Destroy();
    TModelGLTest::TearDown();
  }
  // One painted frame of the animation, read back from the window.
  std::vector<uint32_t> Paint(TGAnimation& animation) {
    gfx_->BeginFrame();
    animation.Draw(1.0f, -1, 270);
    gfx_->EndFrame(false);
    return window_->ReadWindow();
  }

  TRuntimeFixture runtime;
  std::string modelFile_;
  TObjectHandle outfit_;
  TObjectHandle animation_;
};

TEST_F(ModelAnimationGameTest, OutfitModelPlaysThroughARunningAnimation) {
  TTestDrawnObject owner;
  // The picture (1024 pixels) at a sixteenth: the window's width.
  TGAnimation* started = TGAnimation::StartAnimation(animation_, &owner, false, 100.0f * kSide / 1024);
  ASSERT_NE(started, nullptr);
  owner.AddAnimation(started);
  ASSERT_TRUE(started->HasModelAnimation());
  TModelAnimation* model = started->GetModelAnimation();
  EXPECT_TRUE(TModelCache::Get()->IsCached(modelFile_));
  EXPECT_TRUE(model->IsActive());
  EXPECT_EQ(animation_.GetInt(AnimationModelAnimSpeed), 1000) << "the model's own speed";

  // The model's feet stand on the animation's position.
  const std::vector<uint32_t> start = Paint(*started);
  const auto isRed = [](uint32_t c) { return Red(c) > 60 && Green(c) < 30 && Blue(c) < 30; };
  EXPECT_TRUE(isRed(start[40 * kSide + 32])) << std::hex << start[40 * kSide + 32];
  EXPECT_FALSE(isRed(start[40 * kSide + 5]));
  EXPECT_FALSE(isRed(start[62 * kSide + 32])) << "nothing below the feet";
  const TRect drawn = started->GetCurrentPicture()->GetLastDrawRect();
  EXPECT_FALSE(model->IsTransparentAt({32, 40}, drawn));
  EXPECT_TRUE(model->IsTransparentAt({5, 40}, drawn));
  EXPECT_TRUE(model->IsTransparentAt({200, 40}, drawn)) << "outside the picture";

  // A frame step before the key frame changes raises nothing.
  runtime.clock.Advance(1200);
  TGAnimation::UpdateRunningAnimations();
  EXPECT_TRUE(runtime.sound.CallsStartingWith("play").empty());
  // Drawn at 1.2 s the model has reached its second key: the frame event
  // of frame 1 plays with the next step, and only then, as the game steps
  // and paints in turn.
  const std::vector<uint32_t> later = Paint(*started);
  EXPECT_EQ(started->GetCurrentFrame(), 1);
  EXPECT_NE(later, start) << "turned and lifted";
  TGAnimation::UpdateRunningAnimations();
  runtime.clock.Advance(100);
  Paint(*started);
  TGAnimation::UpdateRunningAnimations();
  ASSERT_EQ(runtime.sound.CallsStartingWith("play").size(), 1u);
  EXPECT_NE(runtime.sound.calls[0].find("chime.ogg"), std::string::npos);

  // A second animation of the outfit shares the model; hiding both unloads it.
  TObjectHandle second = runtime.project.Animation(outfit_, OutfitCharacterAnimations, "Again", {});
  second.SetInt(AnimationModelAnimIndex, 0, kWriteOnChange);
  TGAnimation* other = TGAnimation::StartAnimation(second, &owner, false, 100.0f);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetModelAnimation(), model);
  TGAnimation::HideAnimation(animation_);
  EXPECT_TRUE(TModelCache::Get()->IsCached(modelFile_));
  TGAnimation::HideAnimation(second);
  EXPECT_FALSE(TModelCache::Get()->IsCached(modelFile_));
  EXPECT_FALSE(gfx_->CheckLastError());
}

}  // namespace
