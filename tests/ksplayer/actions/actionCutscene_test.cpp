// Cut-scenes: the begin and end parts with what they hide, the message of a
// cut-scene that never ends, and Escape's skip: the undo pass over what the
// cut-scene showed so far, the run to the cut-scene end at once with what it
// starts, and the rest of the action in the next frame.
#include <gtest/gtest.h>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/runtime_fixture.h"

namespace {

using namespace xmlname;

// Records the game control's part in a skip.
class TSkipControl : public TTestGameControl {
 public:
  using TTestGameControl::TTestGameControl;
  std::vector<std::string> calls;

  void StopText(const TObjectHandle& text) override { calls.push_back("stop text " + Name(text)); }
  void SkipCharacters() override { calls.push_back("skip characters"); }
  void ScrollToPoint() override { calls.push_back("scroll to point"); }
  void ResetInteraction() override { calls.push_back("reset interaction"); }
  void ChangeCharacter(const TObjectHandle& character, bool fade, const TObjectHandle& scene) override {
    calls.push_back("change character " + Name(character) + " fade " + std::to_string(fade) + " scene " + Name(scene));
  }

 private:
  static std::string Name(const TObjectHandle& object) { return object.IsEmpty() ? "none" : object.GetName().CStr(); }
};

// A shown scene whose pending scroll (applied at the next menu switch) a
// test reads.
class TScrollScene : public THScene {
 public:
  TPoint PendingScroll() const { return pendingScroll_; }
};

class ActionCutsceneTest : public ::testing::Test {
 protected:
  TPartSpec Mark(int k) const { return {eCmdSetValue, trace, {}, 1, k}; }
  int Trace() const { return trace.GetInt(ValueInt); }
  bool Hidden() const { return game.GetBool(GameHideCursor) && game.GetBool(GameHideInterfaces); }
  bool Shown() const { return !game.GetBool(GameHideCursor) && !game.GetBool(GameHideInterfaces); }
  void Frame(int ms = 100) { TActionBuilder::Frame(runtime.clock, ms); }

  TRuntimeFixture runtime;
  TSkipControl control{&runtime.project.game, &runtime.sound};
  TActionBuilder build{runtime.project};
  TObjectHandle game = runtime.project.gameObject;
  TObjectHandle trace = build.Value("Trace", 0);
};

TEST_F(ActionCutsceneTest, BeginHidesAndEndShowsCursorAndInterfaces) {
  TObjectHandle action =
      build.Action("Scene", {{eCmdCutscene, {}, {}, 0}, {eCmdPause, {}, {}, 100}, {eCmdCutscene, {}, {}, 1}, Mark(1)});
  TLogCapture log;
  TGAction* running = TGAction::AddRunningAction(action);
  Frame();
  EXPECT_TRUE(Hidden());
  EXPECT_TRUE(game.GetLink(GameCutsceneAction) == running->GetActiveObject());
  Frame();
  Frame();
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(game.GetLink(GameCutsceneAction).IsEmpty());
  EXPECT_EQ(Trace(), 1);
  EXPECT_FALSE(log.Has(LOG_MESSAGE, "A cutscene was started", true));
}

TEST_F(ActionCutsceneTest, AnActionEndingInsideItsCutsceneGivesBackCursorAndInterfaces) {
  for (const bool tracing : {false, true}) {
    SCOPED_TRACE(tracing ? "tracing" : "not tracing");
    SetDebugTraceFlags(tracing ? kTraceActions : 0);
    TObjectHandle action = build.Action("Intro", {{eCmdCutscene, {}, {}, 0}, {eCmdPause, {}, {}, 50}, Mark(1)});
    TLogCapture log;
    TGAction::AddRunningAction(action);
    Frame();
    EXPECT_TRUE(Hidden());
    Frame();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(game.GetLink(GameCutsceneAction).IsEmpty());
    EXPECT_TRUE(log.Has(tracing ? LOG_WARNING : LOG_MESSAGE,
                        "A cutscene was started in action \"Intro\" (data id: " +
                            std::to_string(action.GetObjectId().GetObjectId()) + ") but was not terminated"));
  }
}

TEST_F(ActionCutsceneTest, EscapeUndoesWhatTheCutsceneShowedAndRunsToItsEnd) {
  TObjectHandle hero = runtime.project.Character("Hero", runtime.project.scene);
  game.AddLink(GameCurrentCharacter, hero, false);
  TObjectHandle wave = runtime.project.Animation({}, -1, "Wave", runtime.project.Frames({"w1", "w2"}), 100, 0);
  TObjectHandle spoken = runtime.project.game.CreateObject(eTexts, {}, -1);
  spoken.SetName(TUtf8String("Hello"));
  TObjectHandle aside = runtime.project.game.CreateObject(eTexts, {}, -1);
  aside.SetName(TUtf8String("Aside"));
  TObjectHandle line = runtime.project.game.CreateObject(eTexts, {}, -1);
  line.SetName(TUtf8String("Line"));
  TObjectHandle other = build.Value("Other", 0);
  // Started by the cut-scene before Escape: waits, then marks.
  TObjectHandle helper = build.Action("Helper", {{eCmdPause, {}, {}, 10000}, {eCmdSetValue, other, {}, 1, 1}});
  // Started by the part the skip runs.
  TObjectHandle late = build.Action("Late", {{eCmdPause, {}, {}, 10000}, {eCmdSetValue, other, {}, 1, 10}});

  TObjectHandle cutscene = build.Action(
      "Cutscene", {
                      Mark(1),
                      {eCmdCutscene, {}, {}, 0},
                      {eCmdStartStopAnimation, wave, {}, 0},
                      {eCmdSayText, aside, {}, 1},                     // a background text: stopped
                      {eCmdSayText, spoken, {}, 0},                    // a spoken one: left
                      {eCmdDisplayText, line, {}, 0, 0, 1},            // background: stopped
                      {eCmdPlaySound, {}, {}, 0, 0, 0, "", "sounds/door.ogg"},
                      {eCmdPlaySoundLooped, {}, {}, 0, 0, 0, "", "sounds/rain.ogg"},
                      {eCmdStartStopAction, helper, {}, 0},
                      {eCmdPause, {}, {}, 10000},
                      Mark(2),
                      {eCmdStartStopAction, late, {}, 0},
                      {eCmdCutscene, {}, {}, 1},
                      Mark(3),
                      {eCmdPause, {}, {}, 100},
                      Mark(4),
                  });
  TGAction::AddRunningAction(cutscene);
  Frame();
  // What the parts of another group would have started.
  TGAnimation::StartAnimation(wave, nullptr, false, 100.0f);
  runtime.sound.playing = {"sounds/door.ogg", "sounds/rain.ogg"};
  ASSERT_TRUE(TGAnimation::IsAnimationRunning(wave));
  ASSERT_EQ(Trace(), 1);
  ASSERT_TRUE(Hidden());
  // A scroll pending from before (a savegame loaded) is not applied after the skip.
  TScrollScene scene;
  scene.SetScrollPosition({40, 30});
  control.scene = &scene;

  SetDebugTraceFlags(kTraceActions);
  TLogCapture log;
  TGAction::SkipCutscene();
  EXPECT_EQ(scene.PendingScroll(), (TPoint{-1, -1}));
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(wave));
  EXPECT_EQ(runtime.sound.playing, (std::set<std::string>{"sounds/rain.ogg"}));
  EXPECT_EQ(control.calls, (std::vector<std::string>{"stop text Aside", "stop text Line", "skip characters",
                                                     "scroll to point", "reset interaction",
                                                     "change character Hero fade 0 scene Scene"}));
  EXPECT_EQ(other.GetInt(ValueInt), 11) << "both started actions ran to their ends";
  EXPECT_EQ(Trace(), 3) << "up to the cut-scene end, not past it";
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(game.GetLink(GameCutsceneAction).IsEmpty());
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Cutscene skipped: \"Cutscene\"", true));

  // The rest runs normally from the next frame, its pause included.
  Frame();
  EXPECT_EQ(Trace(), 6);
  Frame();
  EXPECT_EQ(Trace(), 6);
  Frame();
  EXPECT_EQ(Trace(), 10);
  EXPECT_FALSE(TActionBuilder::IsListed(cutscene));
}

TEST_F(ActionCutsceneTest, ASkipWithoutABeginPartUndoesFromTheFirstPart) {
  TObjectHandle action = build.Action("Fragment", {{eCmdPlaySound, {}, {}, 0, 0, 0, "", "sounds/bell.ogg"},
                                                   {eCmdPause, {}, {}, 1000},
                                                   Mark(1),
                                                   {eCmdPause, {}, {}, 1000},
                                                   Mark(2)});
  TGAction* running = TGAction::AddRunningAction(action);
  Frame();
  runtime.sound.playing = {"sounds/bell.ogg"};
  game.AddLink(GameCutsceneAction, running->GetActiveObject(), false);
  TLogCapture log;
  TGAction::SkipCutscene();
  EXPECT_TRUE(runtime.sound.playing.empty());
  // No cut-scene end: the skip runs to the action's end, which closes the
  // cut-scene it never ended.
  EXPECT_EQ(Trace(), 3);
  EXPECT_TRUE(running->IsDone());
  EXPECT_TRUE(game.GetLink(GameCutsceneAction).IsEmpty());
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "A cutscene was started in action \"Fragment\"", true));
}

TEST_F(ActionCutsceneTest, EscapeWithoutARunningCutsceneActionOnlyClearsTheLink) {
  // A copy no running action holds (as a savegame may leave one).
  TObjectHandle stray = runtime.project.game.CreateObject(eActiveActions, {}, -1);
  game.AddLink(GameCutsceneAction, stray, false);
  game.SetBool(GameHideCursor, true, kWriteOnChange);
  TGAction::SkipCutscene();
  EXPECT_TRUE(game.GetLink(GameCutsceneAction).IsEmpty());
  EXPECT_TRUE(game.GetBool(GameHideCursor));
  EXPECT_TRUE(control.calls.empty());
}

TEST_F(ActionCutsceneTest, StoppingTheCutsceneActionGivesBackCursorAndInterfaces) {
  TObjectHandle scene = build.Action("Long scene", {{eCmdCutscene, {}, {}, 0}, {eCmdPause, {}, {}, 100000}});
  TObjectHandle stopper = build.Action("Stopper", {{eCmdStartStopAction, scene, {}, 1}});
  TGAction::AddRunningAction(scene);
  Frame();
  ASSERT_TRUE(Hidden());
  TLogCapture log;
  TGAction::AddRunningAction(stopper);
  Frame();
  EXPECT_FALSE(TActionBuilder::IsListed(scene));
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(game.GetLink(GameCutsceneAction).IsEmpty());
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "A cutscene was started in action \"Long scene\"", true));

  // An action stopping itself inside its cut-scene runs no further part.
  TObjectHandle self = build.Action("Self", {});
  build.Part(self, {eCmdCutscene, {}, {}, 0});
  build.Part(self, {eCmdStartStopAction, self, {}, 1});
  build.Part(self, Mark(5));
  TGAction::AddRunningAction(self);
  Frame();
  EXPECT_EQ(Trace(), 0);
  EXPECT_TRUE(Shown());
  EXPECT_FALSE(TActionBuilder::IsListed(self));
}

}  // namespace
