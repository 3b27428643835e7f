// Running animations through a savegame: which entries are saved, their
// frame and frame time after the load, cursor animations, and the old
// entries going without touching the loaded copies that took their ids.
#include <gtest/gtest.h>

#include "ksplayer/animations/animationGame.h"
#include "ksplayer/animations/animationObject.h"
#include "testsupport/log_capture.h"
#include "testsupport/runtime_fixture.h"
#include "testsupport/savegame_file.h"

namespace {

using namespace xmlname;

class AnimationSavegameTest : public ::testing::Test {
 protected:
  TObjectHandle NewAnimation(const std::string& name, int frames, const TObjectHandle& parent = {}, int field = -1) {
    std::vector<std::string> names;
    for (int i = 0; i < frames; ++i) names.push_back(name + std::to_string(i));
    return runtime.project.Animation(parent, field, name, runtime.project.Frames(names), 100, 0);
  }
  void Frame(int ms) {
    runtime.clock.Advance(ms);
    TGAnimation::UpdateRunningAnimations();
  }
  bool Save(const std::filesystem::path& file) {
    TGAnimation::PrepareRunningAnimationsForSave();
    return WriteSavegameState(runtime.project.game, file);
  }
  static int Index(const TObjectHandle& animation) {
    return TGAnimation::FindRunningAnimationByObject(animation)->GetActiveObject().GetInt(AnimationCurrentSpriteIndex);
  }

  TRuntimeFixture runtime;
};

TEST_F(AnimationSavegameTest, SavedEntriesContinueMidFrame) {
  TObjectHandle door = NewAnimation("Door", 4);
  TObjectHandle walk = NewAnimation("Walk", 2);
  TObjectHandle blink = NewAnimation("Blink", 2);
  TObjectHandle arrow = NewAnimation("Arrow", 2, runtime.project.Cursor("Pointer"), CursorActiveAnimation);
  ASSERT_NE(StartAnimationObject(door, false), nullptr);
  TGAnimation::StartAnimation(walk, nullptr, false, 100.0f);  // an owner's own: not saved
  TGAnimation::PreloadAnimation(blink);
  StartAnimationObject(arrow, false);
  Frame(100);
  runtime.clock.Advance(30);  // 30 ms into Door's second frame
  const int doorActiveId = TGAnimation::FindRunningAnimationById(door.GetObjectId().GetObjectId()).GetObjectId().GetObjectId();

  const std::filesystem::path file = runtime.project.Dir() / "save.dat";
  ASSERT_TRUE(Save(file));
  Frame(100);
  Frame(100);
  ASSERT_EQ(Index(door), 3);

  // A stray copy without its animation is reported and left alone.
  ASSERT_TRUE(runtime.project.game.LoadSavegame(file, ""));
  TObjectHandle stray = runtime.project.game.CreateObject(eActiveAnimations, {}, -1);
  stray.SetName(TUtf8String("Stray"));
  SetDebugTraceFlags(kTraceAnimations);
  TLogCapture log;
  TGAnimation::LoadAnimations();
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Failed to load animation: \"Stray\" (active id: " +
                                       std::to_string(stray.GetObjectId().GetObjectId()) +
                                       "). Could not find original animation."));
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Animation loaded: \"Door\"", true));
  EXPECT_FALSE(stray.IsNull());

  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 3);
  EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(walk), nullptr);
  EXPECT_TRUE(TGAnimation::FindRunningAnimationByObject(blink)->IsPreloaded());
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(arrow));  // cursors start their own again
  // The loaded copy took the old one's id; deleting the old entry left it.
  TGAnimation* loaded = TGAnimation::FindRunningAnimationByObject(door);
  EXPECT_EQ(loaded->GetActiveObject().GetObjectId().GetObjectId(), doorActiveId);
  EXPECT_FALSE(loaded->GetActiveObject().IsNull());
  EXPECT_EQ(runtime.project.game.GetObjectCount(eActiveAnimations), 4);  // three loaded and the stray

  EXPECT_EQ(Index(door), 1);
  EXPECT_NE(loaded->GetCurrentPicture(), nullptr);
  Frame(69);
  EXPECT_EQ(Index(door), 1);
  Frame(1);
  EXPECT_EQ(Index(door), 2);

  // The loaded entry still watches its copy.
  TObjectHandle active = loaded->GetActiveObject();
  active.SetInt(AnimationLastFrame, 9, kWriteNotify);
  EXPECT_EQ(active.GetInt(AnimationLastFrame), 4);
}

}  // namespace
