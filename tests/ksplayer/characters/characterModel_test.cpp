// A character whose outfit is a 3-D model, in a real (Xvfb, Mesa) context:
// its walk animation renders the model where it stands, its drawn rectangle
// and hit test come from the rendered model, and a walk that does not slide
// moves once per model key frame, over the time one tick of the animation's
// speed takes (a speed of 0 or less counting as 15 ticks a second).
#include <gtest/gtest.h>

#include <fstream>

#include "graphicslib/picture.h"
#include "ksplayer/characters/characterFixture.h"
#include "kstables/character.h"
#include "modellib/modelCache.h"
#include "modellib/modelFiles.h"
#include "modellib/modelGLFixture.h"

namespace {

using namespace xmlname;

class CharacterModelTest : public TModelGLTest {
 protected:
  void SetUp() override {
    TModelGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    TTestProject& project = runtime.project;
    // A box turning once in two seconds, bobbing up at one second.
    const std::string modelFile = (project.Dir() / "walker.gltf").string();
    std::ofstream(modelFile) << modelfiles::SpinningGltf(
        modelfiles::Box({-0.4f, 0, -0.1f}, {0.4f, 1, 0.1f}, {1, 0, 0, 1}), 2.0f, 0.3f);
    TObjectHandle ways = project.WaySystem(project.scene, {{0, 0}, {200, 0}, {200, 200}, {0, 200}});
    project.scene.AddLink(SceneCurrentWaySystem, ways, false);
    TObjectHandle data = project.Character("Walker", project.scene);
    data.SetBool(CharacterActive, true, kWriteOnChange);
    data.SetInt(CharacterVisibility, 100, kWriteOnChange);
    data.SetInt(CharacterTint, -1, kWriteOnChange);
    data.SetBool(CharacterScale, false, kWriteOnChange);
    // The new outfit's own walk and standing animations all play the model.
    TObjectHandle outfit = data.GetLink(CharacterCurrentOutfit);
    outfit.SetPath(OutfitModel, modelFile, kWriteOnChange);
    outfit.SetInt(OutfitModelShadow, 0, kWriteOnChange);
    outfit.SetInt(OutfitModelAmbientOcclusion, 0, kWriteOnChange);
    outfit.SetInt(OutfitCharacterSpeed, 150, kWriteOnChange);
    outfit.SetBool(OutfitSlideWalkAnimation, false, kWriteOnChange);
    for (int field : {OutfitWalkAnimations, OutfitStandingAnimations}) {
      TObjectList animations;
      outfit.GetLinks(field, 0, animations);
      for (TObjectHandle& animation : animations) animation.SetInt(AnimationModelAnimIndex, 0, kWriteOnChange);
    }
    walker = std::make_unique<THCharacter>(data, project.scene);
    control.characters.push_back(walker.get());
    control.currentCharacter = walker.get();
    walker->PlaceInScene(project.scene, {10, 50}, -1);
    walker->Init();
    walker->RebuildScale();  // as the scene's build does
  }
  void TearDown() override {
    control.characters.clear();
    control.currentCharacter = nullptr;
    walker.reset();
    TGAnimation::DeleteAllRunningAnimations();
    TModelCache::Destroy();
    TModelGLTest::TearDown();
  }
  void Paint() {
    gfx_->BeginFrame();
    walker->Draw();
    gfx_->EndFrame(false);
  }

  TRuntimeFixture runtime;
  TCharacterControl control{&runtime.project.game, &runtime.sound};
  std::unique_ptr<THCharacter> walker;
};

TEST_F(CharacterModelTest, ModelWalkMovesOncePerKeyFrame) {
  TObjectHandle data = walker->GetHandle();
  data.SetPoint(CharacterDestination, {60, 50}, kWriteNotifyOnChange);
  ASSERT_TRUE(walker->IsMoving());
  TGAnimation* walk = walker->GetMainAnimation();
  ASSERT_NE(walk, nullptr);
  ASSERT_TRUE(walk->HasModelAnimation());
  // Written from outside (a script may): taken as 15 ticks a second.
  TObjectHandle animation = walk->GetAnimationObject();
  animation.SetInt(AnimationModelAnimSpeed, 0, kWriteOnChange);

  Paint();
  runtime.clock.Advance(100);
  walker->UpdateWalking();
  EXPECT_FLOAT_EQ(walker->GetPrecisePosition().x, 10.0f);  // still on its first key frame
  // At 15 ticks a second the model's second key (tick 1000) comes at 67 s.
  runtime.clock.Advance(66900);
  Paint();
  ASSERT_EQ(walk->GetCurrentFrame(), 1);
  walker->UpdateWalking();
  // 150 px/s over 1000 / 15 ms.
  EXPECT_NEAR(walker->GetPrecisePosition().x, 20.0f, 0.001f);

  // The drawn rectangle is the rendered model's; its pixels are hit.
  Paint();
  const TRect drawn = walker->GetDrawRect();
  ASSERT_GT(drawn.width, 0);
  EXPECT_LE(drawn.width, walk->GetCurrentPicture()->GetLastDrawRect().width);
  EXPECT_TRUE(walker->IsInside({drawn.x + drawn.width / 2, drawn.y + drawn.height / 2}));
  EXPECT_FALSE(walker->IsInside({drawn.x - 1, drawn.y}));
}

}  // namespace
