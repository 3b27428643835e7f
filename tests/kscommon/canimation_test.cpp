// The animation engine: loops, replay modes, the frame window, random order
// and random pauses, frame pauses, placement of the current frame, and an
// outfit model that cannot be loaded.
#include "kscommon/canimation.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "baselib/random.h"
#include "graphicslib/picture.h"
#include "modellib/modelCache.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/log_capture.h"
#include "testsupport/recording_graphics.h"
#include "testsupport/test_project.h"

namespace {

using namespace xmlname;

// Seeding the game's random source before each test makes the random-order and random-pause runs
// repeatable.
class AnimationEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { GameRandom().Seed(1234); }
  // The model cache is the process's: what a test asked of it is not the
  // next test's.
  void TearDown() override { TModelCache::Destroy(); }

  // The active copy is created in the game's active-animation list from the data object. The
  // engine keeps both, and the copy goes away with the engine.
  std::unique_ptr<TCAnimation> Make(const TObjectHandle& animation) {
    return std::make_unique<TCAnimation>(project.game.CreateActiveObject(eActiveAnimations, animation), animation);
  }
  TObjectHandle NewAnimation(int frames, int pauseMs, int loops) {
    std::vector<std::string> names;
    // The counter runs across the whole test, so the frames of each new animation get names no
    // earlier animation used.
    for (int i = 0; i < frames; ++i) names.push_back("f" + std::to_string(++frameNames_));
    return project.Animation({}, -1, "Anim", project.Frames(names), pauseMs, loops);
  }
  // An animation of `frames` frames in a replay mode, started, then given a
  // frame window from outside.
  std::unique_ptr<TCAnimation> StartWithWindow(int frames, int loops, int replay, bool reverse, int first, int last) {
    // 100 ms per frame. The window is written to the active copy after Start, so the frames played
    // are those of the window given here.
    TObjectHandle data = NewAnimation(frames, 100, loops);
    data.SetInt(AnimationReplay, replay, kWriteOnChange);
    auto animation = Make(data);
    animation->Start(reverse, 100.0f);
    TObjectHandle active = animation->GetActiveObject();
    active.SetInt(AnimationFirstFrame, first, kWriteOnChange);
    active.SetInt(AnimationLastFrame, last, kWriteOnChange);
    return animation;
  }
  // The 1-based frames shown over `steps` game frames of `ms` each; 0 for
  // nothing shown.
  std::vector<int> Play(TCAnimation& animation, int steps, int ms = 100) {
    std::vector<int> shown;
    for (int i = 0; i < steps; ++i) {
      animation.Update();
      // The frame is recorded before the clock moves, so the first entry is the frame shown at the
      // start time. An index of -1 with a picture would still be 0, but no picture always gives 0.
      shown.push_back(animation.GetCurrentPicture() ? Index(animation) + 1 : 0);
      clock.Advance(ms);
    }
    return shown;
  }
  static int Index(const TCAnimation& animation) {
    // 0-based, and -1 while an animation waits between random loops.
    return animation.GetActiveObject().GetInt(AnimationCurrentSpriteIndex);
  }

  // The fixed clock starts at 1000 ms and moves only when a test advances it.
  TFixedClock clock{1000};
  TRecordingGraphics graphics;
  TTestProject project;
  int frameNames_ = 0;
};

// Three frames, 100 ms each, three loops. Nine updates 100 ms apart show the sequence three times,
// the loop counter drops each time frame 1 comes round again, and the tenth update ends the
// animation.
TEST_F(AnimationEngineTest, ThreeLoopsThenInactive) {
  auto animation = Make(NewAnimation(3, 100, 3));
  animation->Start(false, 100.0f);
  // Loading the frames gives them textures, so their release can be seen below.
  animation->LoadFrames();
  std::vector<int> loopsLeft;
  std::vector<int> shown;
  for (int i = 0; i < 9; ++i) {
    animation->Update();
    shown.push_back(Index(*animation) + 1);
    loopsLeft.push_back(animation->GetActiveObject().GetInt(AnimationLoops));
    clock.Advance(100);
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(loopsLeft, (std::vector<int>{3, 3, 3, 2, 2, 2, 1, 1, 1}));
  EXPECT_TRUE(animation->GetActiveObject().GetBool(AnimationActive));
  // Frames left in the last loop gave their textures back.
  EXPECT_EQ(animation->GetFrame(0)->GetSpriteTexture(), nullptr);
  EXPECT_NE(animation->GetFrame(2)->GetSpriteTexture(), nullptr);
  animation->Update();
  EXPECT_FALSE(animation->GetActiveObject().GetBool(AnimationActive));
  EXPECT_EQ(animation->GetCurrentPicture(), nullptr);
  // With AnimationActive false, further updates leave the picture null.
  animation->Update();  // an ended animation does nothing
  EXPECT_EQ(animation->GetCurrentPicture(), nullptr);
}

// A loop count below zero is logged with the data object's name and id, stored as 0, and the
// animation plays on: two frames alternate for all seven steps.
TEST_F(AnimationEngineTest, NegativeLoopCountWarnsAndPlaysEndlessly) {
  TObjectHandle data = NewAnimation(2, 100, -2);
  data.SetName(TUtf8String("Bad"));
  auto animation = Make(data);
  TLogCapture log;
  animation->Start(false, 100.0f);
  EXPECT_TRUE(log.Has(LOG_WARNING,
                      "Animation \"Bad\" (data id: " + std::to_string(data.GetObjectId().GetObjectId()) +
                          ") has an invalid number of loops (-2)."));
  EXPECT_EQ(animation->GetActiveObject().GetInt(AnimationLoops), 0);
  EXPECT_EQ(Play(*animation, 7), (std::vector<int>{1, 2, 1, 2, 1, 2, 1}));
}

// Six frames, endless, with a window set from outside. Replay 1 plays the window backwards, and
// the reverse flag turns either direction round. A window whose first frame lies after its last
// shows only its last frame. The full window wraps from 6 to 1.
TEST_F(AnimationEngineTest, FrameWindowForwardsBackwardsAndCrossed) {
  struct TCase {
    int first, last;
    bool reverse;
    int replay;
    std::vector<int> shown;
  };
  const TCase cases[] = {
      {2, 4, false, 0, {2, 3, 4, 2, 3, 4, 2}},
      {2, 4, true, 0, {4, 3, 2, 4, 3, 2, 4}},
      {2, 4, false, 1, {4, 3, 2, 4, 3, 2, 4}},  // replay backwards
      {2, 4, true, 1, {2, 3, 4, 2, 3, 4, 2}},   // reversed backwards: forwards
      {5, 2, false, 0, {2, 2, 2, 2}},           // crossed: only the last frame
      {1, 6, false, 0, {1, 2, 3, 4, 5, 6, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + (c.reverse ? " reversed" : ""));
    // Loops 0 plays endlessly, so every step of each case shows a frame.
    auto animation = StartWithWindow(6, 0, c.replay, c.reverse, c.first, c.last);
    EXPECT_EQ(Play(*animation, static_cast<int>(c.shown.size())), c.shown);
  }
}

TEST_F(AnimationEngineTest, RandomOrderShowsTheWindowEachLoop) {
  for (uint32_t seed : {1u, 7u, 99u}) {
    GameRandom().Seed(seed);
    auto animation = StartWithWindow(6, 0, 2, false, 2, 5);
    // Replay 2 plays the window 2..5 in random order: four steps per loop over 30 loops, checked
    // one block of four at a time.
    const std::vector<int> shown = Play(*animation, 4 * 30);
    for (size_t loop = 0; loop < 30; ++loop) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " loop " + std::to_string(loop));
      const auto begin = shown.begin() + static_cast<long>(loop * 4);
      const std::vector<int> frames(begin, begin + 4);
      EXPECT_NE(frames.front(), 5);  // never starts with the window's last frame
      for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_GE(frames[i], 2);
        EXPECT_LE(frames[i], 5);
        if (i > 0) {
          // Only neighbours inside one block are compared; the first frame of a loop is not
          // compared with the last of the loop before.
          EXPECT_NE(frames[i], frames[i - 1]);
        }
      }
    }
  }
  // A one-frame window shows its frame once per loop.
  auto animation = StartWithWindow(3, 2, 2, false, 3, 3);
  EXPECT_EQ(Play(*animation, 3), (std::vector<int>{3, 3, 0}));
}

// With random loops the animation waits before every loop, between 5000 and 19999 ms here. One
// millisecond short of the wait nothing shows; at the full wait both frames play, and the
// following update starts a new wait.
TEST_F(AnimationEngineTest, RandomLoopsPauseBeforeEveryLoop) {
  for (uint32_t seed : {3u, 4u, 5u, 6u}) {
    GameRandom().Seed(seed);
    TObjectHandle data = NewAnimation(2, 100, 0);
    data.SetBool(AnimationLoopRandom, true, kWriteOnChange);
    auto animation = Make(data);
    animation->Start(false, 100.0f);
    TObjectHandle active = animation->GetActiveObject();
    EXPECT_TRUE(active.GetBool(AnimationWaiting));
    for (int loop = 0; loop < 3; ++loop) {
      const int wait = active.GetInt(AnimationWaitingTime);
      EXPECT_GE(wait, 5000);
      EXPECT_LE(wait, 19999);
      clock.Advance(wait - 1);
      animation->Update();
      EXPECT_EQ(animation->GetCurrentPicture(), nullptr);  // nothing shown while waiting
      clock.Advance(1);
      EXPECT_EQ(Play(*animation, 2), (std::vector<int>{1, 2}));
      animation->Update();  // the loop ends: the next pause begins
      EXPECT_TRUE(active.GetBool(AnimationWaiting));
      // During a wait the current index is -1, which is why Play would record 0 here.
      EXPECT_EQ(active.GetInt(AnimationCurrentSpriteIndex), -1);
    }
  }
}

TEST_F(AnimationEngineTest, FramePauses) {
  // Individual pauses: the second frame's -1 keeps it for ever.
  TVSprite frames = project.Frames({"p1", "p2", "p3"});
  frames[0].SetPause(50);
  frames[1].SetPause(-1);
  TObjectHandle data = project.Animation({}, -1, "Paused", frames, 100, 0);
  data.SetBool(AnimationUseIndividualPause, true, kWriteOnChange);
  auto animation = Make(data);
  animation->Start(false, 100.0f);
  EXPECT_EQ(animation->GetFramePause(), 0);  // before the first frame
  EXPECT_EQ(Play(*animation, 5, 50), (std::vector<int>{1, 2, 2, 2, 2}));
  clock.Advance(100000);
  animation->Update();
  // The index is 0-based: 1 is the second frame, still held.
  EXPECT_EQ(Index(*animation), 1);

  // A slow game frame advances one animation frame, not three.
  auto slow = Make(NewAnimation(4, 100, 0));
  slow->Start(false, 100.0f);
  // Each 350 ms step covers three and a half 100 ms pauses, yet the animation moves on by one
  // frame per update.
  EXPECT_EQ(Play(*slow, 4, 350), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(AnimationEngineTest, FramePlacementFollowsCentreSizeAndMirror) {
  // The frames are 30 by 20, and the sprite sits at (6, 4) within the frame.
  TVSprite frames = project.Frames({"big"}, 30, 20);
  frames[0].SetPosition({6, 4}, -1.0f);
  TObjectHandle data = project.Animation({}, -1, "Placed", frames, 100, 0);
  data.SetPoint(AnimationCenter, {40, 80}, kWriteOnChange);
  data.SetPoint(AnimationPosition, {300, 200}, kWriteOnChange);
  auto animation = Make(data);
  // Before Start and an update there is no current picture, and the top-left is (0, 0).
  EXPECT_EQ(animation->GetFrameTopLeft(), (TPoint{0, 0}));  // no current picture yet
  // Started at size 50, which halves the offsets in the worked numbers below.
  animation->Start(false, 50.0f);
  animation->Update();
  // (6 - 40, 4 - 80) halved, halves away from zero: (-17, -38).
  EXPECT_EQ(animation->GetFrameTopLeft(), (TPoint{283, 162}));
  animation->SetPositionAndSize({100, 100}, -1.0f);
  // A size of -1 keeps the current size of 50: 100 - 17 = 83 and 100 - 38 = 62.
  EXPECT_EQ(animation->GetFrameTopLeft(), (TPoint{83, 62}));
  animation->SetPositionAndSize({100, 100}, 100.0f);
  // At size 100 the offsets are not scaled: (6 - 40, 4 - 80) = (-34, -76), giving 100 - 34 = 66
  // and 100 - 76 = 24.
  EXPECT_EQ(animation->GetFrameTopLeft(), (TPoint{66, 24}));

  TVSprite mirrored = project.Frames({"mirror"}, 30, 20);
  mirrored[0].SetMirrored();
  TObjectHandle other = project.Animation({}, -1, "Mirrored", mirrored, 100, 0);
  other.SetPoint(AnimationCenter, {40, 80}, kWriteOnChange);
  auto flipped = Make(other);
  flipped->Start(false, 100.0f);
  flipped->Update();
  // x = centre.x - sprite x - width = 40 - 0 - 30.
  EXPECT_EQ(flipped->GetFrameTopLeft(), (TPoint{10, -80}));
}

// The active copy takes the data object's name, and resetting the engine removes the copy from the
// game and nulls every handle to it.
TEST_F(AnimationEngineTest, ActiveCopyCarriesTheNameAndGoesWithTheEngine) {
  TObjectHandle data = NewAnimation(2, 100, 0);
  data.SetName(TUtf8String("Door"));
  auto animation = Make(data);
  TObjectHandle active = animation->GetActiveObject();
  EXPECT_STREQ(active.GetName().CStr(), "Door");
  EXPECT_EQ(project.game.GetObjectCount(eActiveAnimations), 1);
  animation.reset();
  EXPECT_EQ(project.game.GetObjectCount(eActiveAnimations), 0);
  EXPECT_TRUE(active.IsNull());
}

// An outfit whose model cannot be loaded leaves the animation with no model and no frames, though
// two sprite frames were given. Every step then shows nothing.
TEST_F(AnimationEngineTest, OutfitModelThatCannotLoadShowsNothing) {
  TObjectHandle hero = project.Character("Hero", project.scene);
  TObjectHandle outfit = project.Outfit(hero);
  outfit.SetPath(OutfitModel, "models/hero.x", kWriteOnChange);
  TObjectHandle data = project.Animation(outfit, OutfitWalkAnimations, "Walk", project.Frames({"w1", "w2"}), 100, 0);
  TLogCapture log;
  auto animation = Make(data);
  // Without an OpenGL renderer no model can be shown.
  EXPECT_TRUE(log.HasWarning("Model \"models/hero.x\" cannot be loaded: there is no OpenGL renderer."));
  EXPECT_FALSE(animation->HasModelAnimation());
  EXPECT_EQ(animation->GetFrameCount(), 0);
  animation->Start(false, 100.0f);
  EXPECT_EQ(Play(*animation, 3), (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(animation->HasCurrentFrame());
}

}  // namespace
