// Keys reaching the running game: its key bindings, releases, typed text and
// Escape during a cut-scene, through the real game control.
#include <gtest/gtest.h>

#include "ksplayer/actionCommandTable.h"
#include "ksplayer/actionGame.h"
#include "ksplayer/control/gameControlEvth.h"
#include "testGame.h"
#include "testsupport/action_builder.h"

namespace {

using namespace xmlname;

// Each test binds its keys before run.Start, since the run plays the project that game.Write()
// writes at that start.
class GameControlKeys : public ::testing::Test {
 protected:
  // Running actions are kept by TGAction itself, not by the fixture, so they are cleared here lest
  // one test's actions run on into the next.
  ~GameControlKeys() override { TGAction::DeleteAllRunningActions(); }
  // An action bound to the key that adds its mark to the trace.
  void Bind(int key, int mark) {
    // The one part changes Trace by `mark`; the first test shows the marks add up (1, then 1 + 10
    // = 11), so the sum tells which bindings ran.
    TObjectHandle action = build.Action("Key " + std::to_string(key), {{eCmdSetValue, trace, {}, 1, mark}});
    // The key code itself is the execution type; a key's release is bound as 10000 plus its code,
    // as in the first test.
    action.SetInt(ActionExecutionType, key, kWriteOnChange);
  }
  int Trace() {
    // Read from the run's own copy, found by object id: the actions change the game the run
    // loaded, not `trace` in game.project.
    TObjectHandle loaded;
    run.control->GetGameData()->GetObject(trace.GetObjectId(), &loaded, false);
    return loaded.GetInt(ValueInt);
  }

  TTestGame game;
  TActionBuilder build{game.project};
  TObjectHandle trace = build.Value("Trace", 0);
  TGameControlRun run;
};

TEST_F(GameControlKeys, BoundKeysAndReleasesStartTheirActionsTypedTextNever) {
  Bind('a', 1);
  Bind(10000 + 'a', 10);
  Bind(kTextInputKeyCode, 100);  // an action whose type happens to be the text code
  ASSERT_TRUE(run.Start(game.Write()));
  run.control->OnKeyDown("", 'a', 0);
  run.Frame(10);
  EXPECT_EQ(Trace(), 1);
  run.control->OnKeyUp("", 'a', 0);
  run.Frame(10);
  EXPECT_EQ(Trace(), 11);
  run.control->OnKeyDown("a", kTextInputKeyCode, 0);
  run.Frame(10);
  EXPECT_EQ(Trace(), 11) << "typing 'a' is no second key press";
  run.control->OnKeyDown("", 'b', 0);
  run.Frame(10);
  EXPECT_EQ(Trace(), 11);
}

TEST_F(GameControlKeys, EscapeEndsTheCutsceneAtOnceAndOtherKeysWait) {
  Bind('a', 1);
  TObjectHandle intro = build.Action("Intro", {{eCmdCutscene, {}, {}, 0},
                                               {eCmdPause, {}, {}, 60000},
                                               {eCmdCutscene, {}, {}, 1},
                                               {eCmdSetValue, trace, {}, 1, 1000}});
  game.project.gameObject.AddLink(GameStartAction, intro, false);
  ASSERT_TRUE(run.Start(game.Write()));
  run.Frame(10);
  ASSERT_FALSE(run.GameObject().GetLink(GameCutsceneAction).IsEmpty());
  run.control->OnKeyDown("", 'a', 0);
  run.Frame(10);
  EXPECT_EQ(Trace(), 0) << "a cut-scene holds back ordinary keys";
  // 27 is Escape: the cut-scene link is empty before any frame runs, and the final 1000 rather
  // than 1001 shows the 'a' pressed during it added nothing afterwards.
  run.control->OnKeyDown("", 27, 0);
  EXPECT_TRUE(run.GameObject().GetLink(GameCutsceneAction).IsEmpty());
  run.Frame(10);
  EXPECT_EQ(Trace(), 1000) << "the rest of the action ran without waiting out the pause";
}

}  // namespace
