// A dialog line's action across a load, in a game played by the real game
// control. The chosen line's action is a copy the game makes under the game
// object (GameDialogAction), an object of the Actions table, which
// savegames do not hold: they hold the parent link to it and its active
// copy, and the load makes the copy again from the game file. Saved in the
// middle of a line's action, in a cut-scene it starts or from a menu, a
// game loads in the next run or later in the same run and goes on as it was
// saved: the line's action alone runs on, once, and the dialog comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/control/keyActions.h"
#include "ksplayer/savegames/savegameRun.h"

namespace {

using namespace xmlname;

// The hero's dialog: its first line pauses a minute, then marks the trace;
// the second starts the dialog again first.
class SavegameDialogLines : public TSavegameRun {
 protected:
  SavegameDialogLines() {
    TTestProject& p = game.project;
    dialog = game.HeroDialog(game.hero, {"AB", "BA"});
    TObjectList parts;
    dialog.GetLinksSorted(DialogDialogParts, parts);
    const TObjectHandle first = p.game.CreateObject(eActions, parts.at(0), DialogPartAction);
    build.Part(first, {eCmdPause, {}, {}, 60000});
    build.Part(first, {eCmdSetValue, trace, {}, 0, 1});
    const TObjectHandle second = p.game.CreateObject(eActions, parts.at(1), DialogPartAction);
    build.Part(second, {eCmdStartDialog, dialog});
    build.Part(second, {eCmdPause, {}, {}, 60000});
    build.Part(second, {eCmdSetValue, trace, {}, 0, 2});
    talk = build.Action("Talk", {{eCmdStartDialog, dialog}});
  }
  // Seventy seconds, past the pause of a line's action.
  static void PastThePause(TGameControlRun& run) {
    for (int i = 0; i < 70; ++i) run.Frame(1000);
  }
  int Trace(TGameControlRun& run) { return InGame(run, trace).GetInt(ValueInt); }
  static int Count(TGameControlRun& run, int table) { return run.control->GetGameData()->GetObjectCount(table); }

  TObjectHandle trace = build.Value("Trace", 0);
  TObjectHandle dialog, talk;
};

// Saved while the chosen line's action pauses, and loaded by the next run
// of the game, or in the same run after the action ended, the dialog came
// back and the line was chosen again (which replaced the copy and deleted
// the first): the line's action goes on from its pause, marks the trace,
// and the dialog comes back.
TEST_F(SavegameDialogLines, ASaveInTheMiddleOfALinesActionGoesOnWhereverItLoads) {
  for (const bool nextRun : {true, false}) {
    SCOPED_TRACE(nextRun ? "loaded in the next run" : "loaded after the line was chosen again");
    auto inTheLine = [this](TGameControlRun& run) {
      Play(run, talk);
      run.ChooseDialogLine(0);
      ASSERT_FALSE(run.GameObject().GetLink(GameDialogAction).IsNull());
      ASSERT_TRUE(run.control->GetDialog().IsNull());
    };
    TGameControlRun run;
    if (nextRun) {
      SaveInARunOfItsOwn(inTheLine);
      LoadInTheNextRun(run);
    } else {
      Start(run);
      inTheLine(run);
      ASSERT_TRUE(run.control->SaveSavegameSlot(1));
      PastThePause(run);
      ASSERT_EQ(Trace(run), 1);
      ASSERT_EQ(run.control->GetDialog(), InGame(run, dialog));
      run.ChooseDialogLine(0);
      TLogCapture log;
      ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
    }
    EXPECT_EQ(Trace(run), 0);
    EXPECT_FALSE(run.GameObject().GetLink(GameDialogAction).IsNull()) << "the line's action is gone";
    PastThePause(run);
    EXPECT_EQ(Trace(run), 1) << "the line's action did not go on";
    EXPECT_EQ(run.control->GetDialog(), InGame(run, dialog)) << "the dialog did not come back";
    End();
  }
}

// A line whose action is a cut-scene hides the cursor and the interfaces
// until its end. Saved in the middle and loaded by the next run, the
// cut-scene's action runs on and ends it: the cursor comes back, and Escape
// has nothing left to skip.
TEST_F(SavegameDialogLines, ASaveInTheMiddleOfALinesCutsceneEndsItInTheNextRun) {
  const TObjectHandle scene = game.HeroDialog(game.hero, {"AB"});
  TObjectList parts;
  scene.GetLinksSorted(DialogDialogParts, parts);
  const TObjectHandle action = game.project.game.CreateObject(eActions, parts.at(0), DialogPartAction);
  build.Part(action, {eCmdCutscene, {}, {}, 0});
  build.Part(action, {eCmdPause, {}, {}, 60000});
  build.Part(action, {eCmdCutscene, {}, {}, 1});
  const TObjectHandle start = build.Action("Cut", {{eCmdStartDialog, scene}});
  SaveInARunOfItsOwn(
      [&start](TGameControlRun& run) {
        Play(run, start);
        run.ChooseDialogLine(0);
        ASSERT_TRUE(run.GameObject().GetBool(GameHideCursor));
      },
      [](TGameControlRun& run) {
        PastThePause(run);
        ASSERT_FALSE(run.GameObject().GetBool(GameHideCursor)) << "the cut-scene ends in the run that saved";
      });
  TGameControlRun run;
  LoadInTheNextRun(run);
  PastThePause(run);
  EXPECT_FALSE(run.GameObject().GetBool(GameHideCursor)) << "the cursor stays hidden";
  EXPECT_TRUE(run.GameObject().GetLink(GameCutsceneAction).IsEmpty()) << "the cut-scene never ends";
  // Escape, which skips a cut-scene, finds none, and the cursor stays shown.
  run.control->OnKeyDown(std::string(), kEscapeKeyCode, 0);
  run.Frame(20);
  EXPECT_FALSE(run.GameObject().GetBool(GameHideCursor)) << "the cursor stays hidden after Escape";
}

// Saved from a menu while a dialog ran: the menu hid the dialog
// (GameHiddenDialog) and the state keeps the scene behind the menu. Loaded
// where no menu is shown (the next run's first scene, as a bookmark or the
// start-up's savegame loads), the playable scene comes back with its
// dialog.
TEST_F(SavegameDialogLines, ASaveFromAMenuDuringADialogBringsTheDialogBack) {
  TObjectHandle menu = game.project.Scene("Menu");
  menu.SetBool(SceneIsMenu, true, kWriteOnChange);
  const TObjectHandle toMenu = build.Action("Menu", {{eCmdShowScene, menu}});
  SaveInARunOfItsOwn([&](TGameControlRun& run) {
    Play(run, talk);
    ASSERT_EQ(run.control->GetDialog(), InGame(run, dialog));
    Play(run, toMenu);
    ASSERT_EQ(run.GameObject().GetLink(GameHiddenDialog), InGame(run, dialog));
  });
  TGameControlRun run;
  LoadInTheNextRun(run);
  for (int i = 0; i < 3; ++i) run.Frame(20);
  EXPECT_EQ(run.GameObject().GetLink(GameCurrentScene), InGame(run, game.project.scene));
  EXPECT_EQ(run.control->GetDialog(), InGame(run, dialog)) << "the dialog is gone";
}

// The second line's action starts the dialog again and pauses; saved then.
// The line is chosen again while that action runs: the game moves the
// running copy from GameDialogAction into GameActions (owned there) and
// makes a new one. The state saved had one copy, owned once, which its
// running action ran: the load makes it again, runs it, owns it in one
// field, and keeps none of the run's copies.
TEST_F(SavegameDialogLines, ASaveLoadedAfterTheRunningLineWasChosenAgainHasTheCopiesItSaved) {
  TGameControlRun run;
  Start(run);
  Play(run, talk);
  run.ChooseDialogLine(1);
  const TObjectHandle saved = run.GameObject().GetLink(GameDialogAction);
  ASSERT_FALSE(saved.IsNull());
  ASSERT_EQ(run.control->GetDialog(), InGame(run, dialog));
  const int actions = Count(run, eActions);
  ASSERT_TRUE(run.control->SaveSavegameSlot(1));
  run.ChooseDialogLine(1);
  ASSERT_NE(run.GameObject().GetLink(GameDialogAction), saved);

  TLogCapture log;
  ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
  const TObjectHandle copy = run.GameObject().GetLink(GameDialogAction);
  ASSERT_FALSE(copy.IsNull());
  EXPECT_NE(TGAction::FindRunningAction(copy), nullptr) << "the state's running action does not run the copy";
  TObjectList owned;
  run.GameObject().GetLinks(GameActions, 0, owned);
  EXPECT_EQ(std::count(owned.begin(), owned.end(), copy), 0) << "the copy is owned in two fields";
  EXPECT_EQ(Count(run, eActions), actions) << "a copy the state does not hold stays in the game";
}

// The second line's action starts the dialog again and pauses, then marks
// a trace of its own; while it runs the first line is chosen: the second's
// running copy is let go (held by no field) and goes on next to the first
// line's copy. A save then holds the active copies of both, and the state
// names only the first line (GameCurrentDialogAction) and its copy. Loaded
// where the copy let go is gone (the next run, or the same run after the
// dialog deleted it at a later choice), the first line's action goes on
// once; the second's does not, nothing runs in its place, and the load says
// so.
TEST_F(SavegameDialogLines, ASaveWhileALineLetGoOfStillRunsGoesOnWithTheChosenLineAlone) {
  TObjectHandle secondTrace = build.Value("SecondTrace", 0);
  TObjectList parts;
  dialog.GetLinksSorted(DialogDialogParts, parts);
  build.Part(parts.at(1).GetLink(DialogPartAction), {eCmdSetValue, secondTrace, {}, 0, 1});
  struct TRoad {
    const char* name;
    bool nextRun;
  };
  for (const TRoad road : {TRoad{"loaded in the next run", true}, TRoad{"loaded after a later choice", false}}) {
    SCOPED_TRACE(road.name);
    auto check = [&](TGameControlRun& run) {
      PastThePause(run);
      EXPECT_EQ(InGame(run, secondTrace).GetInt(ValueInt), 0) << "an action ran in the let-go line's place";
      EXPECT_EQ(Trace(run), 1) << "the first line's action did not go on";
    };
    {
      TGameControlRun saving;
      Start(saving);
      Play(saving, talk);
      saving.ChooseDialogLine(1);
      const TObjectHandle second = saving.GameObject().GetLink(GameDialogAction);
      ASSERT_EQ(saving.control->GetDialog(), InGame(saving, dialog));
      saving.ChooseDialogLine(0);
      ASSERT_NE(TGAction::FindRunningAction(second), nullptr) << "the copy let go runs on";
      ASSERT_TRUE(saving.control->SaveSavegameSlot(1));
      if (!road.nextRun) {
        PastThePause(saving);
        ASSERT_EQ(InGame(saving, secondTrace).GetInt(ValueInt), 1) << "in the run that saved";
        InGame(saving, secondTrace).SetInt(ValueInt, 0, kWriteOnChange);
        Play(saving, talk);
        saving.ChooseDialogLine(0);
        TLogCapture log;
        ASSERT_TRUE(saving.control->LoadSavegameSlot(1)) << Said(log);
        EXPECT_TRUE(log.HasWarning("is not held by the savegame")) << Said(log);
        ASSERT_EQ(InGame(saving, secondTrace).GetInt(ValueInt), 0);
        check(saving);
      }
      End();
    }
    if (!road.nextRun) continue;
    TGameControlRun run;
    Start(run);
    TLogCapture log;
    ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
    EXPECT_TRUE(log.HasWarning("is not held by the savegame")) << Said(log);
    check(run);
    End();
  }
}

// A dialog whose first line has no action of its own, whose second starts
// the dialog again and pauses. Saved while the second line's copy runs; the
// second line is chosen again (the running copy is let go, a retired copy
// to delete once it ends) and the savegame is loaded, giving that copy back
// to GameDialogAction. Once it ended, the first line is chosen: its action
// is made in GameDialogAction and runs.
TEST_F(SavegameDialogLines, ALineChosenAfterALoadThatGaveBackARetiredCopyRuns) {
  const TObjectHandle plain = game.HeroDialog(game.hero, {"AB", "BA"});
  TObjectList parts;
  plain.GetLinksSorted(DialogDialogParts, parts);
  const TObjectHandle again = game.project.game.CreateObject(eActions, parts.at(1), DialogPartAction);
  build.Part(again, {eCmdStartDialog, plain});
  build.Part(again, {eCmdPause, {}, {}, 60000});
  const TObjectHandle start = build.Action("Plain", {{eCmdStartDialog, plain}});
  TGameControlRun run;
  Start(run);
  Play(run, start);
  run.ChooseDialogLine(1);
  ASSERT_EQ(run.control->GetDialog(), InGame(run, plain));
  ASSERT_TRUE(run.control->SaveSavegameSlot(1));
  run.ChooseDialogLine(1);
  TLogCapture log;
  ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
  PastThePause(run);
  ASSERT_EQ(run.control->GetDialog(), InGame(run, plain));
  run.ClickDialogLine(0);
  const TObjectHandle line = run.GameObject().GetLink(GameDialogAction);
  EXPECT_FALSE(line.IsNull()) << "the chosen line's action was deleted";
  EXPECT_NE(TGAction::FindRunningAction(line), nullptr) << "the chosen line's action does not run";
}

}  // namespace
