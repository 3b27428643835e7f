// Running animations: starting and showing for owners, ending with its
// action and event, hiding and unloading, preloaded entries, frame events,
// frame windows written from outside, menu pauses, and callbacks that change
// the list while it is updated.
#include "ksplayer/animations/animationGame.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphicslib/picture.h"
#include "graphicslib/preload_queue.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationObject.h"
#include "testsupport/log_capture.h"
#include "testsupport/runtime_fixture.h"
#include "testsupport/test_drawn_object.h"

namespace {

using namespace xmlname;

// Fixture for the running-animation list: every test builds animations whose frames are fresh
// pictures, and steps the game with the fixture's test clock, so elapsed time is fully under the
// test's control.
class RunningAnimationTest : public ::testing::Test {
 protected:
  // Builds an animation with `frames` new pictures, 100 ms per frame and `loops` passes, hung
  // under `parent` at `field` (none and -1 by default). For example, `NewAnimation("Wave", 3, 0)`
  // as the first call makes pictures Wave1, Wave2 and Wave3, and a later `NewAnimation("Empty", 2,
  // 1)` continues with Empty4 and Empty5.
  TObjectHandle NewAnimation(const std::string& name, int frames, int loops, const TObjectHandle& parent = {},
                             int field = -1) {
    std::vector<std::string> names;
    // The shared counter is pre-incremented, so picture numbers start at 1 and never repeat within
    // a test, even across animations with the same name.
    for (int i = 0; i < frames; ++i) names.push_back(name + std::to_string(++pictures_));
    // With 100 ms frames, one default `Frame()` moves a running animation by exactly one frame.
    // With loops 1 a two-frame animation ends on the second step, and with loops 0 it wraps around
    // endlessly.
    return runtime.project.Animation(parent, field, name, runtime.project.Frames(names), 100, loops);
  }
  // One game frame: time passes, then the list is stepped.
  void Frame(int ms = 100) {
    runtime.clock.Advance(ms);
    TGAnimation::UpdateRunningAnimations();
  }
  // Reads the current frame from the active copy, not from the data object. It is 0 right after a
  // start and -1 for an entry that was never stepped.
  static int Index(const TGAnimation* animation) {
    return animation->GetActiveObject().GetInt(AnimationCurrentSpriteIndex);
  }
  // An action counts as running when some running action's data object is the given handle.
  static bool IsRunningAction(const TObjectHandle& action) {
    const auto& running = TGAction::GetRunningActions();
    return std::any_of(running.begin(), running.end(), [&](const auto& a) { return a->GetDataObject() == action; });
  }

  // Supplies the project, clock, graphics, sound, scripts and control used by every test.
  TRuntimeFixture runtime;
  // Counter behind the unique picture names.
  int pictures_ = 0;
};

TEST_F(RunningAnimationTest, StartingARunningAnimationAddsTheOwnerOnly) {
  SetDebugTraceFlags(kTraceAnimations);
  TLogCapture log;
  TTestDrawnObject first, second;
  TObjectHandle wave = NewAnimation("Wave", 3, 0);
  TGAnimation* started = TGAnimation::StartAnimation(wave, &first, false, 100.0f);
  ASSERT_NE(started, nullptr);
  const TObjectHandle active = started->GetActiveObject();
  // Both ids go into the log: the active copy's and the data object's, which differ because
  // starting makes a separate active object.
  const std::string ids = "(active id: " + std::to_string(active.GetObjectId().GetObjectId()) +
                          ", data id: " + std::to_string(wave.GetObjectId().GetObjectId()) + ")";
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Animation added: \"Wave\" " + ids));
  EXPECT_EQ(Index(started), 0);  // the first frame is current at once
  Frame();
  // Starting an animation that already runs, from another owner, returns the same entry instead of
  // a new one.
  EXPECT_EQ(TGAnimation::StartAnimation(wave, &second, false, 100.0f), started);
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Animation is already running: \"Wave\" " + ids));
  // Still on frame 1 after one step, so the second start did not rewind it to 0.
  EXPECT_EQ(Index(started), 1);  // not restarted
  // Starting again from an existing owner leaves the owner list unchanged; owners stay in the
  // order they were added.
  EXPECT_EQ(TGAnimation::StartAnimation(wave, &second, false, 100.0f), started);
  EXPECT_EQ(started->GetOwners(), (std::vector<TAnimationOwner*>{&first, &second}));
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 1);

  // Hiding with one owner keeps it for the other.
  TGAnimation::HideAnimation(started, &first);
  // Hiding for one owner only removes that owner while another remains.
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Animation \"Wave\" (id: " + std::to_string(wave.GetObjectId().GetObjectId()) +
                                       ") not hidden because there are still other owners of this animation."));
  EXPECT_TRUE(TGAnimation::IsAnimationRunning(wave));
  TGAnimation::HideAnimation(started, &second);
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(wave));
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 0);
  // The earlier copy of the handle reads as null once the last owner hides the animation, so the
  // active object is deleted along with the entry.
  EXPECT_TRUE(active.IsNull());  // the active copy went with it
}

TEST_F(RunningAnimationTest, AnimationWithoutFramesIsNotStarted) {
  // Animation with an empty frame list, which can never be started.
  TObjectHandle empty = runtime.project.Animation({}, -1, "Empty", {}, 100, 1);
  TLogCapture log;
  EXPECT_EQ(TGAnimation::StartAnimation(empty, nullptr, false, 100.0f), nullptr);
  // The "no frames" warning is logged only under the animation trace flag, which is switched on
  // just below.
  EXPECT_FALSE(log.HasWarning("has no frames"));  // only while animations are traced
  SetDebugTraceFlags(kTraceAnimations);
  EXPECT_EQ(TGAnimation::StartAnimation(empty, nullptr, false, 100.0f), nullptr);
  EXPECT_TRUE(log.Has(LOG_WARNING,
                      "Animation has no frames: \"Empty\" (Id: " + std::to_string(empty.GetObjectId().GetObjectId()) + ")"));
  // A null handle is refused as well.
  EXPECT_EQ(TGAnimation::StartAnimation({}, nullptr, false, 100.0f), nullptr);
  // Refused starts leave no active object behind.
  EXPECT_EQ(runtime.project.game.GetObjectCount(eActiveAnimations), 0);
}

// Three ways an animation stops. Only a natural end starts its linked action. Ending and hiding
// both raise the stopped event, while switching off the active field raises neither.
TEST_F(RunningAnimationTest, EndingHidingAndSwitchingOff) {
  TGAnimation::SetStoppedHandler("onStopped");
  struct TCase {
    const char* how;
    bool action;
    bool event;
  };
  for (const TCase& c : {TCase{"ends", true, true}, TCase{"hidden", false, true}, TCase{"switched off", false, false}}) {
    SCOPED_TRACE(c.how);
    // Calls and running actions are cleared per case, so each case's expectations count only its
    // own effects.
    runtime.scripts.calls.clear();
    TGAction::DeleteAllRunningActions();
    TObjectHandle action = runtime.project.Action(std::string("After ") + c.how);
    // Two frames, one pass: the first step shows frame 2 and the second runs past the end.
    TObjectHandle once = NewAnimation(c.how, 2, 1);
    once.AddLink(AnimationAction, action, false);
    TGAnimation* animation = TGAnimation::StartAnimation(once, nullptr, false, 100.0f);
    ASSERT_NE(animation, nullptr);
    // Built while the animation still runs, because the active object it describes is gone once it
    // stops.
    const std::string stopped = "onStopped " + TRecordingScripts::Describe(animation->GetActiveObject());
    if (std::string(c.how) == "ends") {
      Frame();
      EXPECT_TRUE(TGAnimation::IsAnimationRunning(once));
      Frame();
    } else if (std::string(c.how) == "hidden") {
      TGAnimation::HideAnimation(once);
    } else {
      TObjectHandle active = animation->GetActiveObject();
      // A notifying write, as a script would make, only marks the entry. It leaves the list at the
      // next update, and a start in between is refused with nullptr.
      active.SetBool(AnimationActive, false, kWriteNotify);  // a script's write
      EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 1);  // until the next update
      EXPECT_EQ(TGAnimation::StartAnimation(once, nullptr, false, 100.0f), nullptr);
      Frame();
    }
    EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 0);
    EXPECT_EQ(IsRunningAction(action), c.action);
    // Compares the whole call list, so any extra or repeated stopped event fails the case.
    EXPECT_EQ(runtime.scripts.calls, c.event ? std::vector<std::string>{stopped} : std::vector<std::string>{});
  }
}

TEST_F(RunningAnimationTest, StartedEventCarriesTheActiveObject) {
  TGAnimation::SetStartedHandler("onStarted");
  EXPECT_EQ(TGAnimation::GetStartedHandler(), "onStarted");
  TGAnimation* animation = TGAnimation::StartAnimation(NewAnimation("Lamp", 2, 0), nullptr, false, 100.0f);
  EXPECT_EQ(runtime.scripts.calls,
            std::vector<std::string>{"onStarted " + TRecordingScripts::Describe(animation->GetActiveObject())});
  // An empty handler name turns the started event off; the start that follows adds no call.
  TGAnimation::SetStartedHandler("");
  TGAnimation::HideAnimation(animation, nullptr);
  TGAnimation::StartAnimation(NewAnimation("Quiet", 2, 0), nullptr, false, 100.0f);
  EXPECT_EQ(runtime.scripts.calls.size(), 1u);
}

TEST_F(RunningAnimationTest, PreloadedAnimationStaysAndShowsAgain) {
  SetDebugTraceFlags(kTraceAnimations);
  TLogCapture log;
  TTestDrawnObject owner;
  TObjectHandle blink = NewAnimation("Blink", 2, 1);
  // Preloading makes an entry at once, suspended and inactive, and queues one preload request per
  // frame: two for Blink.
  TGAnimation::PreloadAnimation(blink);
  ASSERT_EQ(TGAnimation::GetRunningAnimationCount(), 1);
  TGAnimation* entry = TGAnimation::GetRunningAnimations().front();
  EXPECT_TRUE(entry->IsPreloaded());
  EXPECT_FALSE(entry->IsActive());
  EXPECT_TRUE(entry->IsSuspended());
  EXPECT_EQ(runtime.graphics.GetPreloadQueue().GetRequestCount(), 2u);
  Frame();
  // No picture yet, because a waiting preloaded entry is not stepped by updates.
  EXPECT_EQ(entry->GetCurrentPicture(), nullptr);  // waiting: not stepped

  // Shown twice, to prove the same preloaded entry is reused and rewound each time.
  for (int show = 0; show < 2; ++show) {
    SCOPED_TRACE(show);
    EXPECT_EQ(TGAnimation::StartAnimation(blink, &owner, false, 100.0f), entry);
    EXPECT_EQ(Index(entry), 0);  // from the first frame
    Frame();
    // At its end the preloaded entry stays in the list but becomes inactive, and each owner gets a
    // RemoveAnimation call, one more per show.
    Frame();  // ended: stays, owners told
    EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 1);
    EXPECT_FALSE(entry->IsActive());
    EXPECT_TRUE(entry->GetOwners().empty());
    EXPECT_EQ(owner.removedAnimations.size(), static_cast<size_t>(show + 1));
  }
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Showing preloaded animation: \"Blink\"", true));

  // Preloading it again only marks it; hiding keeps it; unloading removes it.
  TGAnimation::PreloadAnimation(blink);
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Already existing animation preloaded: \"Blink\"", true));
  TGAnimation::StartAnimation(blink, &owner, false, 100.0f);
  TGAnimation::HideAnimation(blink);
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Preloaded animation hidden: \"Blink\"", true));
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 1);
  TGAnimation::UnloadAnimation(blink);
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 0);
  // Unloading also cancels the entry's queued preload requests.
  EXPECT_EQ(runtime.graphics.GetPreloadQueue().GetRequestCount(), 0u);  // its preloads cancelled
  // A second unload finds no preloaded entry and only logs.
  TGAnimation::UnloadAnimation(blink);
  EXPECT_TRUE(log.Has(LOG_MESSAGE,
                      "Animation could not be unloaded because it is not preloaded: \"Blink\" (id: " +
                          std::to_string(blink.GetObjectId().GetObjectId()) + ")"));
  // A running animation that is not preloaded is not unloaded.
  TObjectHandle plain = NewAnimation("Plain", 2, 0);
  TGAnimation::StartAnimation(plain, nullptr, false, 100.0f);
  TGAnimation::UnloadAnimation(plain);
  // `UnloadAnimation` affects preloaded entries only; a plain running one keeps running.
  EXPECT_TRUE(TGAnimation::IsAnimationRunning(plain));
}

TEST_F(RunningAnimationTest, ActiveFieldWrittenFromOutside) {
  // A plain preloaded entry has no event handler: nothing happens.
  TObjectHandle waiting = NewAnimation("Waiting", 2, 1);
  // Preloaded but never shown, so this entry has no event handler.
  TGAnimation::PreloadAnimation(waiting);
  TObjectHandle waitingActive = TGAnimation::FindRunningAnimationByObject(waiting)->GetActiveObject();
  // The write goes through, yet the entry stays unstepped: no picture and frame -1.
  waitingActive.SetBool(AnimationActive, true, kWriteNotify);
  EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(waiting)->GetCurrentPicture(), nullptr);
  EXPECT_EQ(Index(TGAnimation::FindRunningAnimationByObject(waiting)), -1);

  // An ended preloaded THAnimation starts again from the first frame at 100 %.
  TObjectHandle door = NewAnimation("Door", 3, 1);
  // Started at 60 % size and then preloaded, which marks the already running entry instead of
  // adding one.
  TGAnimation* entry = TGAnimation::StartAnimation(door, nullptr, false, 60.0f);
  TGAnimation::PreloadAnimation(door);
  // Three frames, one pass: three steps run past the end.
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_FALSE(entry->IsActive());
  TObjectHandle active = entry->GetActiveObject();
  // Reactivating the ended entry rewinds it to frame 0 and resets its size to 100 %.
  active.SetBool(AnimationActive, true, kWriteNotify);
  EXPECT_TRUE(entry->IsActive());
  EXPECT_EQ(Index(entry), 0);
  EXPECT_FLOAT_EQ(active.GetFloat(AnimationSize), 100.0f);
}

// Frame numbers in the window run from 1 to the frame count, 6 here. For example, a last frame of
// 0 is stored as 1, a first frame of 10 as 6, and in-range values such as 4 stay as written.
TEST_F(RunningAnimationTest, FrameWindowWrittenFromOutsideIsClamped) {
  TGAnimation* entry = TGAnimation::StartAnimation(NewAnimation("Six", 6, 0), nullptr, false, 100.0f);
  TObjectHandle active = entry->GetActiveObject();
  struct TCase {
    int field, written, stored;
  };
  const TCase cases[] = {{AnimationLastFrame, 0, 1},  {AnimationLastFrame, 9, 6},  {AnimationLastFrame, 4, 4},
                         {AnimationFirstFrame, -3, 1}, {AnimationFirstFrame, 10, 6}, {AnimationFirstFrame, 2, 2}};
  for (const TCase& c : cases) {
    // `kWriteNotify` lets the running entry see the write and clamp the field in place.
    active.SetInt(c.field, c.written, kWriteNotify);
    EXPECT_EQ(active.GetInt(c.field), c.stored) << c.field << " " << c.written;
  }
}

TEST_F(RunningAnimationTest, FrameEventsPlaySoundsAndStartNamedActions) {
  TObjectHandle knock = runtime.project.Action("Knock");
  TObjectHandle creak = runtime.project.Action("Creak");
  TObjectHandle door = runtime.project.Object(runtime.project.scene, "Door");
  // Four frames, one pass, under a scene object, so the sounds belong to the shown scene.
  TObjectHandle open = NewAnimation("Door", 4, 1, door, ObjectAnimations);
  runtime.project.FrameEvent(open, 2, "sounds/knock.ogg", 80, -10, knock);
  // Two events on frame index 2 are both raised, in the order they were added.
  runtime.project.FrameEvent(open, 2, "sounds/creak.ogg", 60, 20, creak);  // the same frame: both fire
  // An event on frame 0 fires as the animation starts.
  runtime.project.FrameEvent(open, 0, "sounds/start.ogg", 50, 0);
  TGAnimation::StartAnimation(open, nullptr, false, 100.0f);
  Frame();
  // After one step the animation is on index 1, before the events on index 2.
  EXPECT_FALSE(IsRunningAction(knock));
  Frame();
  // Volume and balance are passed through from each event, and the start sound comes first because
  // it fired at the start.
  EXPECT_EQ(runtime.sound.CallsStartingWith("play"),
            (std::vector<std::string>{"play sounds/start.ogg vol 50 bal 0 loop 0 reuse 0 fade 0 kind 1 offset 0",
                                      "play sounds/knock.ogg vol 80 bal -10 loop 0 reuse 0 fade 0 kind 1 offset 0",
                                      "play sounds/creak.ogg vol 60 bal 20 loop 0 reuse 0 fade 0 kind 1 offset 0"}));
  EXPECT_TRUE(IsRunningAction(knock));
  EXPECT_TRUE(IsRunningAction(creak));
  // Actions started by a frame event are named after the animation and the frame as a one-based
  // number: index 2 gives "Frame #3".
  EXPECT_STREQ(knock.GetName().CStr(), "Door: Frame #3");
  EXPECT_STREQ(creak.GetName().CStr(), "Door: Frame #3");
}

// A frame sound plays only when the animation's parent is in the shown scene; the cursor's
// animation is always heard.
TEST_F(RunningAnimationTest, FrameSoundsOnlyForTheShownScene) {
  TObjectHandle elsewhere = runtime.project.Scene("Elsewhere");
  TObjectHandle away = runtime.project.Character("Away", elsewhere);
  TObjectHandle here = runtime.project.Character("Here", runtime.project.scene);
  TObjectHandle farObject = runtime.project.Object(elsewhere, "Far");
  TObjectHandle cursor = runtime.project.Cursor("Pointer");
  struct TCase {
    const char* name;
    TObjectHandle parent;
    int field;
    bool heard;
  };
  const TCase cases[] = {
      {"away", runtime.project.Outfit(away), OutfitWalkAnimations, false},
      {"here", runtime.project.Outfit(here), OutfitWalkAnimations, true},
      {"far", farObject, ObjectAnimations, false},
      {"near", runtime.project.Object(runtime.project.scene, "Near"), ObjectAnimations, true},
      {"cursor", cursor, CursorActiveAnimation, true},
  };
  for (const TCase& c : cases) {
    runtime.sound.Clear();
    TObjectHandle animation = NewAnimation(c.name, 2, 0, c.parent, c.field);
    // Event on frame 0, so the sound, if any, plays during `StartAnimation` and no step is needed
    // before the check.
    runtime.project.FrameEvent(animation, 0, "step.ogg");
    TGAnimation::StartAnimation(animation, nullptr, false, 100.0f);
    EXPECT_EQ(runtime.sound.CallsStartingWith("play").size(), c.heard ? 1u : 0u) << c.name;
  }
}

TEST_F(RunningAnimationTest, MenuPauseDoesNotCount) {
  TObjectHandle menu = runtime.project.Scene("Menu");
  menu.SetBool(SceneIsMenu, true, kWriteOnChange);
  TObjectHandle button = runtime.project.Object(menu, "Knob");
  // One animation with no scene parent and one under an object of a menu scene.
  TGAnimation* game = TGAnimation::StartAnimation(NewAnimation("Game", 3, 0), nullptr, false, 100.0f);
  TGAnimation* inMenu =
      TGAnimation::StartAnimation(NewAnimation("Knob", 3, 0, button, ObjectAnimations), nullptr, false, 100.0f);
  Frame();  // both on their second frame
  // 40 ms into the second frame, with 60 ms left, the menu pause begins.
  runtime.clock.Advance(40);
  MenuPauseStopwatch().Restart();
  // Suspends every animation except those belonging to a menu scene.
  TGAnimation::StopRunningAnimations();
  EXPECT_TRUE(game->IsSuspended());
  EXPECT_FALSE(inMenu->IsSuspended());  // the menu's own objects keep running
  for (int i = 0; i < 100; ++i) Frame();  // ten seconds in the menu
  EXPECT_EQ(Index(game), 1);
  // The menu animation kept stepping: from index 1, 100 steps give (1 + 100) % 3 = 2.
  EXPECT_EQ(Index(inMenu), (1 + 100) % 3);

  // A save during the menu stores the frame time without the pause.
  game->SetStartedByUser(true);
  TGAnimation::PrepareRunningAnimationsForSave();
  // The saved frame time is the 40 ms spent in the frame before the pause; the ten seconds of menu
  // time are left out.
  EXPECT_EQ(game->GetActiveObject().GetInt(AnimationCalledTime), 40);

  TGAnimation::ContinueStoppedAnimations();
  EXPECT_FALSE(game->IsSuspended());
  // 40 + 59 = 99 ms, still short of the 100 ms frame.
  Frame(59);
  EXPECT_EQ(Index(game), 1);  // the same frame with the same time left
  // One more millisecond makes 100, and the game animation moves to its third frame.
  Frame(1);
  EXPECT_EQ(Index(game), 2);
}

// The list here is A, B, C (preloaded), D. A has one frame and one pass, so it ends in the first
// update, and its stopped handler changes the list while that update runs.
TEST_F(RunningAnimationTest, HandlersThatChangeTheListDuringAnUpdate) {
  // A ends in this update; its stopped handler hides B (later in the list),
  // unloads C (preloaded), starts E, and stops A itself once more.
  TObjectHandle a = NewAnimation("A", 1, 1);
  TObjectHandle b = NewAnimation("B", 2, 0);
  TObjectHandle c = NewAnimation("C", 2, 0);
  TObjectHandle d = NewAnimation("D", 3, 0);
  TObjectHandle e = NewAnimation("E", 2, 0);
  TGAnimation::StartAnimation(a, nullptr, false, 100.0f);
  TGAnimation::StartAnimation(b, nullptr, false, 100.0f);
  TGAnimation::PreloadAnimation(c);
  TGAnimation* later = TGAnimation::StartAnimation(d, nullptr, false, 100.0f);
  TGAnimation::SetStoppedHandler("onStopped");
  runtime.scripts.handlers["onStopped"] = [&](const TObjectHandle& active) {
    // Reacts only to A's event: the active copy links back to its data object, so B's own stopped
    // event does not trigger the handler again.
    if (active.GetLink(AnimationSavedObject) != a) return;
    StopAnimationObject(b);
    TGAnimation::UnloadAnimation(c);
    TGAnimation::StartAnimation(e, nullptr, false, 100.0f);
    // Stops A again while A is already being stopped; the single count below shows this raises no
    // second event.
    StopAnimationObject(a);
  };
  Frame();
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(a));
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(b));
  EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(c), nullptr);
  EXPECT_TRUE(TGAnimation::IsAnimationRunning(e));
  // D, after the handler in the list, was still stepped once.
  EXPECT_EQ(Index(later), 1);  // stepped after the handler ran
  // Only D and E remain.
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 2);
  // A's event was raised once, B's when it was hidden.
  EXPECT_EQ(std::count_if(runtime.scripts.calls.begin(), runtime.scripts.calls.end(),
                          [](const std::string& call) { return call.rfind("onStopped A#", 0) == 0; }),
            1);
  EXPECT_EQ(std::count_if(runtime.scripts.calls.begin(), runtime.scripts.calls.end(),
                          [](const std::string& call) { return call.rfind("onStopped B#", 0) == 0; }),
            1);
}

// A started handler that hides the new animation before its first step, and a stopped handler that
// hides it yet again.
TEST_F(RunningAnimationTest, HandlerThatHidesTheAnimationItIsCalledFor) {
  // The started handler hides the new animation before its first step; the
  // stopped handler of a hidden one hides it again.
  TObjectHandle flash = NewAnimation("Flash", 2, 0);
  TGAnimation::SetStartedHandler("onStarted");
  TGAnimation::SetStoppedHandler("onStopped");
  runtime.scripts.handlers["onStarted"] = [&](const TObjectHandle&) { TGAnimation::HideAnimation(flash); };
  runtime.scripts.handlers["onStopped"] = [&](const TObjectHandle&) { TGAnimation::HideAnimation(flash); };
  // The start returns nullptr, and no entry or active object is left over.
  EXPECT_EQ(TGAnimation::StartAnimation(flash, nullptr, false, 100.0f), nullptr);
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 0);
  EXPECT_EQ(runtime.project.game.GetObjectCount(eActiveAnimations), 0);
  // A step over the now empty list after both handlers have run.
  Frame();
}

TEST_F(RunningAnimationTest, OwnersToldOfAnEndMayChangeTheList) {
  // A preloaded animation ends; its owner reacts by hiding another one.
  struct TReactingOwner : TTestDrawnObject {
    TObjectHandle other;
    // Called while the preloaded animation ends during an update; hiding another entry here
    // changes the list mid-update.
    void RemoveAnimation(TGAnimation* animation) override {
      TTestDrawnObject::RemoveAnimation(animation);
      TGAnimation::HideAnimation(other);
    }
  } owner;
  TObjectHandle ending = NewAnimation("Ending", 1, 1);
  owner.other = NewAnimation("Other", 2, 0);
  TGAnimation::PreloadAnimation(ending);
  TGAnimation::StartAnimation(ending, &owner, false, 100.0f);
  TGAnimation::StartAnimation(owner.other, nullptr, false, 100.0f);
  Frame();
  EXPECT_EQ(owner.removedAnimations.size(), 1u);
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(owner.other));
  // The ended preloaded entry stays while Other is gone.
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 1);  // the preloaded one stays

  // Deleting everything tells owners, who may start new animations.
  struct TRestartingOwner : TTestDrawnObject {
    TObjectHandle next;
    // Called for each owner while everything is deleted; it starts a new animation during the
    // deletion.
    void RemoveAnimation(TGAnimation* animation) override {
      TTestDrawnObject::RemoveAnimation(animation);
      TGAnimation::StartAnimation(next, nullptr, false, 100.0f);
    }
  } restarting;
  restarting.next = NewAnimation("Next", 2, 0);
  TGAnimation::StartAnimation(NewAnimation("First", 2, 0), &restarting, false, 100.0f);
  // The animation started from inside the deletion is removed too: the list and the active objects
  // both end empty.
  TGAnimation::DeleteAllRunningAnimations();
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 0);
  EXPECT_EQ(runtime.project.game.GetObjectCount(eActiveAnimations), 0);
}

TEST_F(RunningAnimationTest, StartAnimationObjectMarksAndHandsToTheOwner) {
  TObjectHandle door = runtime.project.Object(runtime.project.scene, "Door");
  TObjectHandle swing = NewAnimation("Swing", 3, 0, door, ObjectAnimations);
  // Linking Swing as the door's main animation decides which slot of the drawn object receives it.
  door.AddLink(ObjectAnimation, swing, false);
  TTestDrawnObject drawn(door);
  // The control finds the drawn object for the door through this registration.
  runtime.control.AddDrawnObject(&drawn);
  // Starts the animation, marks it as started by the user, and hands it to the door's drawn
  // object.
  TGAnimation* started = StartAnimationObject(swing, false);
  ASSERT_NE(started, nullptr);
  EXPECT_TRUE(started->GetActiveObject().GetBool(AnimationStartedByUser));
  EXPECT_EQ(drawn.GetMainAnimation(), started);
  EXPECT_EQ(started->GetOwners(), std::vector<TAnimationOwner*>{&drawn});
  // While it runs, a second start returns nullptr instead of the entry.
  EXPECT_EQ(StartAnimationObject(swing, false), nullptr);  // already runs
  EXPECT_TRUE(IsAnimationOrCharacterAnimationRunning(swing));
  StopAnimationObject(swing);
  EXPECT_FALSE(IsAnimationOrCharacterAnimationRunning(swing));
  EXPECT_EQ(drawn.GetMainAnimation(), nullptr);
  // A null handle is accepted and stops nothing.
  StopAnimationObject({});
  // Unregistered before the local drawn object goes out of scope.
  runtime.control.RemoveDrawnObject(&drawn);
}

TEST_F(RunningAnimationTest, ReattachGivesAnObjectItsPlayingAnimations) {
  TObjectHandle lamp = runtime.project.Object(runtime.project.scene, "Lamp");
  TObjectHandle glow = NewAnimation("Glow", 2, 0, lamp, ObjectAnimations);
  lamp.AddLink(ObjectAnimation, glow, false);
  TObjectHandle flicker = NewAnimation("Flicker", 2, 0, lamp, ObjectAnimations);
  TGAnimation* glowing = TGAnimation::StartAnimation(glow, nullptr, false, 100.0f);
  TGAnimation* flickering = TGAnimation::StartAnimation(flicker, nullptr, false, 100.0f);
  TGAnimation::StartAnimation(NewAnimation("Unrelated", 2, 0), nullptr, false, 100.0f);
  TTestDrawnObject drawn(lamp);
  // Looks through the running list for animations whose parent is the drawn object's data. The
  // linked one becomes the main animation and the rest become others; Unrelated is not attached.
  TGAnimation::ReattachAnimations(&drawn);
  // Running it again adds no duplicate owner or animation.
  TGAnimation::ReattachAnimations(&drawn);  // a second time adds nothing
  EXPECT_EQ(drawn.GetMainAnimation(), glowing);
  EXPECT_EQ(drawn.GetOtherAnimations(), std::vector<TGAnimation*>{flickering});
  EXPECT_EQ(glowing->GetOwners(), std::vector<TAnimationOwner*>{&drawn});
}

}  // namespace
