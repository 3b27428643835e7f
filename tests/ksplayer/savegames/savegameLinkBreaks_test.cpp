// Counter-examples to "what the running game holds, it saves; what it saves,
// it loads": games played by the real game control whose savegames, written
// by the player, are refused by the load or load into another state than the
// one saved. Each test names the road the game took into its state.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "baselib/composedfileManager.h"
#include "kscommon/scripting/kesLua.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/control/keyActions.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/scripting/playercommands.h"
#include "ksplayer/texts/textEvth.h"
#include "kstables/isInTable.h"
#include "ksplayer/control/testGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/project_file_links.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

class SavegameLinkBreaks : public ::testing::Test {
 protected:
  SavegameLinkBreaks() {
    game.project.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
    InitSavegameDirectory(savegames.Path());
  }
  ~SavegameLinkBreaks() override {
    ShutdownPlayerCommands();
    TGAction::DeleteAllRunningActions();
    InitSavegameDirectory(std::filesystem::path());
    TComposedFileManager::CloseAll();
  }
  // The game written, started, with the script commands.
  void Start(TGameControlRun& run) {
    if (file.empty()) file = game.Write();
    ASSERT_TRUE(run.Start(file));
    RegisterPlayerCommands(*run.control->GetGameData(), "");
    run.Frame(20);
  }
  static TObjectHandle InGame(TGameControlRun& run, const TObjectHandle& made) {
    TObjectHandle found;
    if (!made.IsEmpty()) run.control->GetGameData()->GetObject(made.GetObjectId(), &found, true);
    return found;
  }
  static void Play(TGameControlRun& run, const TObjectHandle& action, int frames = 3) {
    TGAction::AddRunningAction(InGame(run, action));
    for (int i = 0; i < frames; ++i) run.Frame(20);
  }
  // Plays in a run of its own, which saves into slot 1 and ends; `after`
  // goes on in that run after the save.
  void SaveInARunOfItsOwn(const std::function<void(TGameControlRun&)>& play,
                          const std::function<void(TGameControlRun&)>& after = {}) {
    TGameControlRun run;
    Start(run);
    play(run);
    ASSERT_TRUE(run.control->SaveSavegameSlot(1));
    if (after) after(run);
    ShutdownPlayerCommands();
    TGAction::DeleteAllRunningActions();
  }
  // The next run, which loads slot 1 first.
  void LoadInTheNextRun(TGameControlRun& run) {
    Start(run);
    TLogCapture log;
    ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
  }
  static std::string Said(const TLogCapture& log) {
    std::string said;
    for (const TLogRecord& record : log.Records())
      if (record.level <= LOG_WARNING) said += "\n" + record.text;
    return said;
  }

  TTestGame game;
  TActionBuilder build{game.project};
  TScratchDir savegames;
  std::filesystem::path file;
};

// A scene that owns its way system in SceneCurrentWaySystem (a project the
// rules name as one the game plays). SET_WAY_SYSTEM puts another way system
// there: the owned link it replaces takes the owned way system with it, out
// of the project. A savegame written before, in the same run, holds the
// parent link, which passes only where the running project holds it itself:
// the load refuses the player's own savegame.
TEST_F(SavegameLinkBreaks, AnEarlierSaveLoadsAfterSetWaySystemReplacedAWaySystemTheSceneOwned) {
  TTestProject& p = game.project;
  TObjectHandle owned = p.game.CreateObject(eWaySystems, TObjectHandle(), -1);
  owned.SetVPoint(WaySystemBorder, {{0, 300}, {640, 300}, {640, 480}, {0, 480}}, kWriteOnChange);
  LinkAsProjectFile(p.scene, SceneCurrentWaySystem, owned, true);
  const TObjectHandle other = p.WaySystem(p.scene, {{0, 0}, {640, 0}, {640, 480}, {0, 480}});
  const TObjectHandle change = build.Action("Change", {{eCmdSetWaySystem, other}});
  TGameControlRun run;
  Start(run);
  ASSERT_EQ(InGame(run, p.scene).GetLink(SceneCurrentWaySystem), InGame(run, owned));
  ASSERT_TRUE(run.control->SaveSavegameSlot(1));

  Play(run, change);
  ASSERT_EQ(InGame(run, p.scene).GetLink(SceneCurrentWaySystem), InGame(run, other));
  TLogCapture log;
  EXPECT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
  EXPECT_EQ(InGame(run, p.scene).GetLink(SceneCurrentWaySystem), InGame(run, owned));
}

// The same scene: SET_WAY_SYSTEM with the way system that is already the
// scene's current one (an ordinary link to the object the field owns) lets
// go of the owned one, which goes out of the project: the scene is left with
// a link to nothing, and its characters walk without a way system.
TEST_F(SavegameLinkBreaks, SetWaySystemWithTheOwnedCurrentWaySystemKeepsIt) {
  TTestProject& p = game.project;
  TObjectHandle owned = p.game.CreateObject(eWaySystems, TObjectHandle(), -1);
  owned.SetVPoint(WaySystemBorder, {{0, 300}, {640, 300}, {640, 480}, {0, 480}}, kWriteOnChange);
  LinkAsProjectFile(p.scene, SceneCurrentWaySystem, owned, true);
  const TObjectHandle again = build.Action("Again", {{eCmdSetWaySystem, owned}});
  TGameControlRun run;
  Start(run);
  Play(run, again);
  EXPECT_FALSE(InGame(run, owned).IsNull()) << "the way system is gone from the project";
  EXPECT_EQ(InGame(run, p.scene).GetLink(SceneCurrentWaySystem), InGame(run, owned));
}

// A game object that owns its action text font in GameActionTextFont, the
// hero speaking with that font. A script sets another action text font (or
// clears it): the owned font goes out of the project, the hero's font with
// it, and a savegame written before does not load.
TEST_F(SavegameLinkBreaks, AScriptThatReplacesAnOwnedActionTextFontKeepsTheGameAndItsSavegames) {
  TTestProject& p = game.project;
  const TObjectHandle font = p.game.CreateObject(eFonts, TObjectHandle(), -1);
  LinkAsProjectFile(p.gameObject, GameActionTextFont, font, true);
  game.hero.AddLink(CharacterFont, font, false);
  const TObjectHandle other = p.BitmapFont("Other");
  auto id = [](const TObjectHandle& object) {
    return "\"(" + std::to_string(eFonts) + "," + std::to_string(object.GetObjectId().GetObjectId()) + ")\"";
  };
  // Another font, none, and the very font it owns (an ordinary link to it).
  for (const std::string& change :
       {"game:setValue(VGameActionTextFont, " + id(other) + ")", std::string("game:clearLink(VGameActionTextFont)"),
        "game:setValue(VGameActionTextFont, " + id(font) + ")"}) {
    SCOPED_TRACE(change);
    TGameControlRun run;
    Start(run);
    ASSERT_EQ(run.GameObject().GetLink(GameActionTextFont), InGame(run, font));
    ASSERT_TRUE(run.control->SaveSavegameSlot(1));
    ASSERT_TRUE(LuaDoString(change, "=change")) << change;
    run.Frame(20);
    EXPECT_FALSE(InGame(run, font).IsNull()) << "the font is gone from the project";
    EXPECT_FALSE(InGame(run, game.hero).GetLink(CharacterFont).IsNull()) << "the hero lost his font";
    TLogCapture log;
    EXPECT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
    ShutdownPlayerCommands();
    TGAction::DeleteAllRunningActions();
  }
}

// A dialog whose lines lead on through their actions: the chosen line's
// action is a copy the game makes under the game object (GameDialogAction),
// an object of the Actions table, which savegames do not hold; they hold the
// parent link to it and its active copy. The hero's first line pauses a
// minute, then marks the trace; the second starts the dialog again first.
class SavegameDialogBreaks : public SavegameLinkBreaks {
 protected:
  SavegameDialogBreaks() {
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
  // Chooses the line (0 or 1) of the shown dialog and lets its text pass.
  static void Choose(TGameControlRun& run, int line) {
    const TPoint at{15, 105 + 25 * line};
    run.control->OnMouseMove(at);
    run.Frame(10);
    run.control->OnMouseClick(at, eEvtMouseLeftButtonDown);
    run.control->OnMouseClick(at, eEvtMouseLeftButtonUp);
    for (int i = 0; i < 5; ++i) run.Frame(1000);
  }
  int Trace(TGameControlRun& run) { return InGame(run, trace).GetInt(ValueInt); }
  static int Count(TGameControlRun& run, int table) { return run.control->GetGameData()->GetObjectCount(table); }

  TObjectHandle trace = build.Value("Trace", 0);
  TObjectHandle dialog, talk;
};

// Saved while the chosen line's action pauses, loaded by the next run of
// the game: the action the state names was never made there, so the line's
// exchange is dropped ("Could not find original action"), the trace is
// never marked and the dialog does not come back.
TEST_F(SavegameDialogBreaks, ASaveInTheMiddleOfADialogLineGoesOnInTheNextRun) {
  SaveInARunOfItsOwn([this](TGameControlRun& run) {
    Play(run, talk);
    Choose(run, 0);
    ASSERT_FALSE(run.GameObject().GetLink(GameDialogAction).IsNull());
    ASSERT_TRUE(run.control->GetDialog().IsNull());
  });
  TGameControlRun run;
  LoadInTheNextRun(run);
  EXPECT_FALSE(run.GameObject().GetLink(GameDialogAction).IsNull()) << "the line's action is gone";
  for (int i = 0; i < 70; ++i) run.Frame(1000);
  EXPECT_EQ(Trace(run), 1) << "the line's action did not go on";
  EXPECT_EQ(run.control->GetDialog(), InGame(run, dialog)) << "the dialog did not come back";
}

// A line whose action is a cut-scene: it hides the cursor and the
// interfaces until its end. Saved in the middle and loaded by the next run,
// the state names the cut-scene's active copy, whose action is not there:
// no action runs to end the cut-scene, and the cursor stays hidden.
TEST_F(SavegameDialogBreaks, ASaveInTheMiddleOfADialogLinesCutsceneEndsItInTheNextRun) {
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
        Choose(run, 0);
        ASSERT_TRUE(run.GameObject().GetBool(GameHideCursor));
      },
      [](TGameControlRun& run) {
        for (int i = 0; i < 70; ++i) run.Frame(1000);
        ASSERT_FALSE(run.GameObject().GetBool(GameHideCursor)) << "the cut-scene ends in the run that saved";
      });
  TGameControlRun run;
  LoadInTheNextRun(run);
  for (int i = 0; i < 70; ++i) run.Frame(1000);
  EXPECT_FALSE(run.GameObject().GetBool(GameHideCursor)) << "the cursor stays hidden";
  EXPECT_TRUE(run.GameObject().GetLink(GameCutsceneAction).IsEmpty()) << "the cut-scene never ends";
  // Escape, which skips a cut-scene, ends it without bringing the cursor back.
  run.control->OnKeyDown(std::string(), kEscapeKeyCode, 0);
  run.Frame(20);
  EXPECT_FALSE(run.GameObject().GetBool(GameHideCursor)) << "the cursor stays hidden after Escape";
}

// Saved from a menu while a dialog ran: the menu hid the dialog
// (GameHiddenDialog) and the state keeps the scene behind the menu. Loaded
// where no menu is shown (the next run's first scene, as a bookmark or the
// start-up's savegame loads), the playable scene comes back but the dialog
// does not: only leaving a menu starts the hidden dialog again.
TEST_F(SavegameDialogBreaks, ASaveFromAMenuDuringADialogBringsTheDialogBack) {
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

// The same in one run: saved while the line's action pauses; the action
// ends, the dialog comes back and the line is chosen again, which replaces
// the copy (and deletes the first). The savegame loads without the action
// it was saved with.
TEST_F(SavegameDialogBreaks, ASaveInTheMiddleOfADialogLineGoesOnAfterTheLineWasChosenAgain) {
  TGameControlRun run;
  Start(run);
  Play(run, talk);
  Choose(run, 0);
  ASSERT_TRUE(run.control->SaveSavegameSlot(1));
  for (int i = 0; i < 70; ++i) run.Frame(1000);
  ASSERT_EQ(Trace(run), 1);
  ASSERT_EQ(run.control->GetDialog(), InGame(run, dialog));
  Choose(run, 0);

  TLogCapture log;
  ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
  EXPECT_EQ(Trace(run), 0);
  EXPECT_FALSE(run.GameObject().GetLink(GameDialogAction).IsNull()) << "the line's action is gone";
  for (int i = 0; i < 70; ++i) run.Frame(1000);
  EXPECT_EQ(Trace(run), 1) << "the line's action did not go on";
}

// The second line's action starts the dialog again and pauses; saved then.
// The line is chosen again while that action runs: the game moves the
// running copy from GameDialogAction into GameActions (owned there) and
// makes a new one. The load's check compares the holders of the state's
// parent links with the running ones, not their fields, so the state
// loads: the copy it names is then owned by two fields of the game object,
// and the copy made after the save stays in the project, owned by nothing.
// The state saved had one copy, owned once, which its running action ran:
// the load makes it again (the run's copies are none of the state's).
TEST_F(SavegameDialogBreaks, ASaveLoadedAfterTheRunningLineWasChosenAgainHasTheCopiesItSaved) {
  TGameControlRun run;
  Start(run);
  Play(run, talk);
  Choose(run, 1);
  const TObjectHandle saved = run.GameObject().GetLink(GameDialogAction);
  ASSERT_FALSE(saved.IsNull());
  ASSERT_EQ(run.control->GetDialog(), InGame(run, dialog));
  const int actions = Count(run, eActions);
  ASSERT_TRUE(run.control->SaveSavegameSlot(1));
  Choose(run, 1);
  ASSERT_NE(run.GameObject().GetLink(GameDialogAction), saved);

  TLogCapture log;
  ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
  const TObjectHandle copy = run.GameObject().GetLink(GameDialogAction);
  ASSERT_FALSE(copy.IsNull());
  EXPECT_NE(TGAction::FindRunningAction(copy), nullptr) << "the state's running action does not run the copy";
  TObjectList owned;
  run.GameObject().GetLinks(GameActions, 0, owned);
  EXPECT_EQ(std::count(owned.begin(), owned.end(), copy), 0) << "the copy is owned in two fields";
  EXPECT_EQ(Count(run, eActions), actions) << "a copy the state does not hold stays in the project";
}

// An object's text (DISPLAY_OBJECT_TEXT) stays until REMOVE_OBJECT_TEXT
// takes it away; the game keeps it apart from the lines characters say. Its
// owner is saved in TextOwner, where a speaker's line keeps its speaker
// too, and the load tells them apart by the owner's table alone.
class SavegameTextBreaks : public SavegameLinkBreaks {
 protected:
  SavegameTextBreaks() {
    TTestProject& p = game.project;
    p.gameObject.AddLink(GameObjectFont, p.BitmapFont("Objects"), false);
    hello = p.Text("Hello");
  }
  // The texts shown over objects, and the others (current text aside).
  static std::pair<size_t, size_t> Texts(TGameControlRun& run) {
    return {run.control->GetObjectTexts().size(), run.control->GetCharacterTexts().size()};
  }
  TObjectHandle hello;
};

// Over a way point (an object of a table that no text owner is in): the
// text's owner is refused (with a warning). Kept as an object's text that no
// drawn object shows, it would load as a free line that the game draws,
// where it showed nothing before: the text is not kept, and the savegame
// holds none.
TEST_F(SavegameTextBreaks, AnObjectTextWhoseOwnerWasRefusedLoadsAsItWasShown) {
  TTestProject& p = game.project;
  const TObjectHandle ways = p.WaySystem(p.scene, {{0, 0}, {640, 0}, {640, 480}, {0, 480}});
  const TObjectHandle point = p.WayPoint(ways, {100, 400});
  const TObjectHandle show = build.Action("Show", {{eCmdDisplayObjectText, hello, point, 10, 10}});
  TGameControlRun run;
  Start(run);
  {
    TLogCapture log;
    Play(run, show);
    EXPECT_TRUE(log.HasWarning("Field TextOwner")) << Said(log);
  }
  ASSERT_EQ(Texts(run), std::make_pair(size_t{0}, size_t{0}));
  run.graphics.Clear();
  run.control->DrawTexts();
  const size_t drawnBefore = run.graphics.Sprites().size();
  ASSERT_TRUE(run.control->SaveSavegameSlot(1));
  TLogCapture log;
  ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
  EXPECT_EQ(Texts(run), std::make_pair(size_t{0}, size_t{0})) << "(object texts, other texts)";
  EXPECT_EQ(run.control->GetGameData()->GetObjectCount(eActiveTexts), 0);
  run.graphics.Clear();
  run.control->DrawTexts();
  EXPECT_EQ(run.graphics.Sprites().size(), drawnBefore) << "the loaded game draws the text";
}

// The second line's action starts the dialog again and pauses, then marks
// a trace of its own; while it runs the first line is chosen: the second's
// running copy is let go (held by no field) and goes on next to the first
// line's copy. A save then holds the active copies of both, and the state
// names only the first line (GameCurrentDialogAction) and its copy:
// savegames hold no actions, and the copy let go is held by no field. Where
// it is gone at the load (the next run, or the same run after the dialog
// deleted it at a later choice), its active copy named an id that the
// load's new copy of the first line could take, and ran that copy in its
// place. The first line's action goes on once; the second's does not, and
// the load says so.
TEST_F(SavegameDialogBreaks, ASaveWhileALineLetGoOfStillRunsGoesOnWithTheChosenLineAlone) {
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
      for (int i = 0; i < 70; ++i) run.Frame(1000);
      EXPECT_EQ(InGame(run, secondTrace).GetInt(ValueInt), 0) << "an action ran in the let-go line's place";
      EXPECT_EQ(Trace(run), 1) << "the first line's action did not go on";
    };
    {
      TGameControlRun saving;
      Start(saving);
      Play(saving, talk);
      Choose(saving, 1);
      const TObjectHandle second = saving.GameObject().GetLink(GameDialogAction);
      ASSERT_EQ(saving.control->GetDialog(), InGame(saving, dialog));
      Choose(saving, 0);
      ASSERT_NE(TGAction::FindRunningAction(second), nullptr) << "the copy let go runs on";
      ASSERT_TRUE(saving.control->SaveSavegameSlot(1));
      if (!road.nextRun) {
        for (int i = 0; i < 70; ++i) saving.Frame(1000);
        ASSERT_EQ(InGame(saving, secondTrace).GetInt(ValueInt), 1) << "in the run that saved";
        InGame(saving, secondTrace).SetInt(ValueInt, 0, kWriteOnChange);
        Play(saving, talk);
        Choose(saving, 0);
        TLogCapture log;
        ASSERT_TRUE(saving.control->LoadSavegameSlot(1)) << Said(log);
        EXPECT_TRUE(log.HasWarning("is not held by the savegame")) << Said(log);
        ASSERT_EQ(InGame(saving, secondTrace).GetInt(ValueInt), 0);
        check(saving);
      }
      ShutdownPlayerCommands();
      TGAction::DeleteAllRunningActions();
    }
    if (!road.nextRun) continue;
    TGameControlRun run;
    Start(run);
    TLogCapture log;
    ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
    EXPECT_TRUE(log.HasWarning("is not held by the savegame")) << Said(log);
    check(run);
    ShutdownPlayerCommands();
    TGAction::DeleteAllRunningActions();
  }
}

// A dialog whose first line has no action of its own, whose second starts
// the dialog again and pauses. Saved while the second line's copy runs; the
// second line is chosen again (the running copy is let go, as a retired
// copy to delete once it ends) and the savegame is loaded: the state gives
// that copy back to GameDialogAction, and the dialog still counts it
// retired. Once it ended, the first line is chosen: the game reuses the
// copy in GameDialogAction for a line without an action, and then deletes
// it as a retired copy that no longer runs: the line's action never runs
// and GameDialogAction names nothing.
TEST_F(SavegameDialogBreaks, ALineChosenAfterALoadThatGaveBackARetiredCopyRuns) {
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
  Choose(run, 1);
  ASSERT_EQ(run.control->GetDialog(), InGame(run, plain));
  ASSERT_TRUE(run.control->SaveSavegameSlot(1));
  Choose(run, 1);
  TLogCapture log;
  ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
  for (int i = 0; i < 70; ++i) run.Frame(1000);
  ASSERT_EQ(run.control->GetDialog(), InGame(run, plain));
  const TPoint at{15, 105};
  run.control->OnMouseMove(at);
  run.Frame(10);
  run.control->OnMouseClick(at, eEvtMouseLeftButtonDown);
  run.control->OnMouseClick(at, eEvtMouseLeftButtonUp);
  const TObjectHandle line = run.GameObject().GetLink(GameDialogAction);
  EXPECT_FALSE(line.IsNull()) << "the chosen line's action was deleted";
  EXPECT_NE(TGAction::FindRunningAction(line), nullptr) << "the chosen line's action does not run";
}

// A game played from a directory of its own (the player started with its
// path), which a script replaces by the second game file beside it
// (ReplaceGame with a path, as the running game names it). A savegame of
// either game names its file by its bare name; the load looked for another
// game's file in the program directory alone, so the first game's
// savegame, loaded in the second, and the second's, loaded back in the
// first, were refused. The name is looked for beside the running game too.
TEST_F(SavegameLinkBreaks, ASaveLoadsAfterTheGameWasReplacedByTheGameFileBesideIt) {
  game.project.gameObject.SetInt(GameFadeDelay, 1111, kWriteOnChange);
  TTestGame second;
  second.project.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
  second.project.gameObject.SetInt(GameFadeDelay, 2222, kWriteOnChange);
  const std::filesystem::path secondFile = game.project.Dir() / "second.kpf";
  ASSERT_TRUE(second.project.game.Save(secondFile, nullptr));
  TGameControlRun run;
  Start(run);
  const std::filesystem::path firstFile = run.control->GetGamePath();
  ASSERT_TRUE(run.control->SaveSavegameSlot(1));
  ASSERT_TRUE(run.control->ReplaceGame(secondFile, false));
  run.Frame(20);
  ASSERT_EQ(run.GameObject().GetInt(GameFadeDelay), 2222);
  ASSERT_TRUE(run.control->SaveSavegameSlot(2));
  {
    TLogCapture log;
    EXPECT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
    run.Frame(20);
    EXPECT_EQ(run.control->GetGamePath(), firstFile);
    EXPECT_EQ(run.GameObject().GetInt(GameFadeDelay), 1111);
  }
  ASSERT_TRUE(run.control->ReplaceGame(firstFile, false));
  run.Frame(20);
  TLogCapture log;
  EXPECT_TRUE(run.control->LoadSavegameSlot(2)) << Said(log);
  run.Frame(20);
  EXPECT_EQ(run.control->GetGamePath(), secondFile);
  EXPECT_EQ(run.GameObject().GetInt(GameFadeDelay), 2222);
}

}  // namespace
