// startAction, stopAction, startAnimation and stopAnimation from scripts.
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "playerCommandFixture.h"

namespace {

using namespace xmlname;

// Scripts see three globals: the Wave action, the door object and the door's Swing animation.
class ActionCommands : public TPlayerCommandTest {
 protected:
  ActionCommands() {
    Global("wave", runtime.project.Action("Wave"));
    Global("door", door);
    Global("swing", swing);
  }
  static size_t RunningActions() { return TGAction::GetRunningActions().size(); }
  // This reads the current sprite index of the running Swing, or gives -1 when Swing is not
  // running.
  int FirstFrame() const {
    TGAnimation* running = TGAnimation::FindRunningAnimationByObject(swing);
    return running ? running->GetActiveObject().GetInt(AnimationCurrentSpriteIndex) : -1;
  }

  TObjectHandle door = runtime.project.Object(runtime.project.scene, "Door");
  // Swing has three frames, so its last frame has index 2.
  TObjectHandle swing = runtime.project.Animation(door, ObjectAnimations, "Swing",
                                                  runtime.project.Frames({"s1", "s2", "s3"}), 100, 0);
};

TEST_F(ActionCommands, StartActionTwiceAnswersTheSameRun) {
  // The handle is kept in the global first, so the next snippet can compare it.
  EXPECT_EQ(Eval("first = startAction(wave); return first:getId().tableId, first:getName()"), "25, \"Wave\"");
  // Naming the action by its path string reaches the same run: the ids match, and only one action
  // runs.
  EXPECT_EQ(Eval("second = startAction('Actions[Wave]'); return second:getId().id == first:getId().id"), "true");
  EXPECT_EQ(RunningActions(), 1u);

  // By the Actions object nothing stops; by the active action the run does.
  Eval("stopAction(wave)");
  // The run is still the only running action, and it is not done.
  EXPECT_FALSE(TGAction::GetRunningActions().front()->IsDone());
  // stopAction returns no values to the script.
  EXPECT_EQ(Eval("return select('#', stopAction(first))"), "0");
  EXPECT_TRUE(TGAction::GetRunningActions().front()->IsDone());
}

TEST_F(ActionCommands, EmptyObjectStartsNothing) {
  EXPECT_EQ(Eval("return startAction(emptyObject):isEmpty(), startAction(''):isEmpty()"), "true, true");
  EXPECT_EQ(RunningActions(), 0u);
}

TEST_F(ActionCommands, AnimationsStartOnceAndStop) {
  EXPECT_EQ(Eval("running = startAnimation(swing); return running:getId().tableId"), "26");
  TGAnimation* started = TGAnimation::FindRunningAnimationByObject(swing);
  ASSERT_NE(started, nullptr);
  EXPECT_TRUE(started->GetActiveObject().GetBool(AnimationStartedByUser));
  // Started forward, the animation begins on its first frame.
  EXPECT_EQ(FirstFrame(), 0);
  // Active already: nothing starts.
  EXPECT_EQ(Eval("return startAnimation(swing):isEmpty()"), "true");
  EXPECT_EQ(Eval("return select('#', stopAnimation(swing))"), "0");
  // stopAnimation returns nothing, and the animation is no longer running.
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(swing));

  // Reversed, it starts on its last frame.
  EXPECT_EQ(Eval("return startAnimation(swing, true):isEmpty()"), "false");
  EXPECT_EQ(FirstFrame(), 2);
}

}  // namespace
