// A dialog line's action, which savegames do not hold, is made again at the
// load from the line the state names: the same parts in the same places as
// the choice made where the loading run holds the line as the saving run
// did. What savegames do not hold, the load takes as the loading run holds
// it: the fields of the line that a script changed, the character current
// and the lines offered when the state was saved. Each case saves in a run
// of its own while the line's action pauses, and loads in a later run.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "baselib/composedfileManager.h"
#include "kscommon/scripting/kesLua.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/control/testGame.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/scripting/playercommands.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

class SavegameDialogLineAgain : public ::testing::Test {
 protected:
  SavegameDialogLineAgain() {
    TTestProject& p = game.project;
    p.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
    InitSavegameDirectory(savegames.Path());
    dialog = game.HeroDialog(game.hero, {"AB", "BA"});
    TObjectList lines;
    dialog.GetLinksSorted(DialogDialogParts, lines);
    line = lines.at(0);
    // The first line pauses a minute, then marks the trace with 1.
    const TObjectHandle action = p.game.CreateObject(eActions, line, DialogPartAction);
    build.Part(action, {eCmdPause, {}, {}, 60000});
    build.Part(action, {eCmdSetValue, trace, {}, 0, 1});
    // An action nothing runs, which marks the trace with 5.
    other = build.Action("Other", {{eCmdSetValue, trace, {}, 0, 5}});
    talk = build.Action("Talk", {{eCmdStartDialog, dialog}});
  }
  ~SavegameDialogLineAgain() override { EndRun(); InitSavegameDirectory(std::filesystem::path()); TComposedFileManager::CloseAll(); }

  static void EndRun() {
    ShutdownPlayerCommands();
    TGAction::DeleteAllRunningActions();
  }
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
  static std::string Said(const TLogCapture& log) {
    std::string said;
    for (const TLogRecord& record : log.Records())
      if (record.level <= LOG_WARNING) said += "\n" + record.text;
    return said;
  }
  static std::string Id(const TObjectHandle& object) {
    return "\"(" + std::to_string(object.GetObjectId().GetTableId()) + "," +
           std::to_string(object.GetObjectId().GetObjectId()) + ")\"";
  }
  // The commands of the line's action, with what each names.
  static std::vector<std::string> LineParts(TGameControlRun& run) {
    TObjectList parts;
    run.GameObject().GetLink(GameDialogAction).GetLinksSorted(ActionActionParts, parts);
    std::vector<std::string> made;
    for (const TObjectHandle& part : parts)
      made.push_back(std::to_string(part.GetInt(ActionPartCommand)) + " " + Id(part.GetLink(ActionPartLink)) + " " +
                     Id(part.GetLink(ActionPartAltLink)));
    return made;
  }
  int Trace(TGameControlRun& run) { return InGame(run, trace).GetInt(ValueInt); }

  // What a run shows of the game the load made: the line's parts, the trace
  // before the pause ends, and after.
  struct TOutcome {
    std::vector<std::string> parts;
    int traceSoon = -1, traceLater = -1;
    bool operator==(const TOutcome&) const = default;
  };
  TOutcome LoadAfter(const std::function<void(TGameControlRun&)>& before) {
    TGameControlRun run;
    Start(run);
    TOutcome outcome;
    if (before) before(run);
    TLogCapture log;
    EXPECT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
    outcome.parts = LineParts(run);
    for (int i = 0; i < 10; ++i) run.Frame(1000);
    outcome.traceSoon = Trace(run);
    for (int i = 0; i < 60; ++i) run.Frame(1000);
    outcome.traceLater = Trace(run);
    EndRun();
    return outcome;
  }

  TTestGame game;
  TActionBuilder build{game.project};
  TScratchDir savegames;
  std::filesystem::path file;
  TObjectHandle trace = build.Value("Trace", 0);
  TObjectHandle dialog, line, other, talk;
};

// A run that loads holds the line as its game file has it: the load makes
// the same action as the choice in the saving run. Savegames hold only the
// fields of savegame state, and a project field that a script changed
// keeps its value across a load, in every table; the line's fields are
// such fields. A load does not read the game file again (that would start
// its scripts anew too, as a replaced game's are), so where the loading
// run's script changed the line, the load makes the action from the line
// as the script left it: a copy of another action, none of the line's own
// parts, the line said from its empty alternative text, or the line's text
// left out (and the running action resumes at the part the state names,
// one part off: past the pause).
TEST_F(SavegameDialogLineAgain, TheLoadMakesTheLinesActionFromTheLineAsTheLoadingRunHoldsIt) {
  std::vector<std::string> chosen;
  {
    TGameControlRun run;
    Start(run);
    TGAction::AddRunningAction(InGame(run, talk));
    for (int i = 0; i < 3; ++i) run.Frame(20);
    run.ChooseDialogLine(0);
    ASSERT_FALSE(run.GameObject().GetLink(GameDialogAction).IsNull());
    chosen = LineParts(run);
    ASSERT_TRUE(run.control->SaveSavegameSlot(1));
    EndRun();
  }
  const TOutcome fresh = LoadAfter({});
  EXPECT_EQ(fresh.parts, chosen) << "a run that changed nothing loads the game that saved";
  ASSERT_EQ(fresh.traceSoon, 0);
  ASSERT_EQ(fresh.traceLater, 1);
  // The choice's parts: the line said, the answer, the pause, the trace
  // marked, back into the dialog.
  ASSERT_EQ(fresh.parts.size(), 5u);
  const std::string& answer = fresh.parts[1];
  const std::string& pause = fresh.parts[2];
  const std::string& mark = fresh.parts[3];
  const std::string& back = fresh.parts[4];
  const std::string altSaid =
      std::to_string(eCmdSayText) + " " + Id(line.GetLink(DialogPartAltText)) + " " + Id(game.hero);
  struct TCase {
    const char* what;
    std::string script;
    TOutcome loaded;
  };
  const std::vector<TCase> cases = {
      {"the line's action set to another",
       "getObject(" + Id(line) + "):setValue(VDialogPartAction, " + Id(other) + ")",
       {{fresh.parts[0], answer, mark, back}, 5, 5}},
      {"the line's action cleared", "getObject(" + Id(line) + "):clearLink(VDialogPartAction)",
       {{fresh.parts[0], answer, back}, 0, 0}},
      {"the line's text cleared", "getObject(" + Id(line) + "):clearLink(VDialogPartText)",
       {{answer, pause, mark, back}, 1, 1}},
      {"the line's alternative text, which says nothing, used",
       "getObject(" + Id(line) + "):setValue(VDialogPartUseAltText, true)",
       {{altSaid, answer, pause, mark, back}, 0, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TOutcome outcome = LoadAfter([&c](TGameControlRun& run) {
      ASSERT_TRUE(LuaDoString(c.script, "=change")) << c.script;
      run.Frame(20);
    });
    EXPECT_EQ(outcome.parts, c.loaded.parts);
    EXPECT_EQ(outcome.traceSoon, c.loaded.traceSoon);
    EXPECT_EQ(outcome.traceLater, c.loaded.traceLater);
  }
}

// The line's own action changes, while it runs, what the choice made its
// parts from: the current character (the speaker of the line), or whether
// the dialog offers a line (whether the exchange leads back into it). The
// state holds neither the actions nor a field that records what the choice
// decided (a field added would make this version's savegames unreadable by
// players that refuse fields they do not know), so, saved while the action
// pauses after that, the load makes the action from the game as the state
// holds it: the line is said by the state's current character, and the
// exchange leads back into the dialog where the state's dialog offers a
// line, where the choice led nowhere.
TEST_F(SavegameDialogLineAgain, TheLoadMakesTheLinesActionFromTheStatesCharacterAndLines) {
  TTestProject& p = game.project;
  const TObjectHandle gardener = p.Character("Gardener", p.scene);
  TObjectList lines;
  dialog.GetLinksSorted(DialogDialogParts, lines);
  TObjectHandle second = lines.at(1);
  struct TCase {
    const char* what;
    TPartSpec change;
    // The parts the load makes, from those the choice made.
    std::function<std::vector<std::string>(std::vector<std::string>)> loaded;
    // Whether the dialog is shown once the action has ended, after the
    // load (after the choice, none is).
    int dialogShownAfterTheLoad;
  };
  const std::vector<TCase> cases = {
      {"CHANGE_CHARACTER", {eCmdChangeCharacter, gardener, {}, 1},
       [&](std::vector<std::string> parts) {
         parts.at(0) = std::to_string(eCmdSayText) + " " + Id(line.GetLink(DialogPartText)) + " " + Id(gardener);
         return parts;
       },
       0},
      {"a script offers the other line again",
       {eCmdExecuteLuaString, {}, {}, 0, 0, 0, "getObject(" + Id(second) + "):setValue(VDialogPartAvailable, true)"},
       [&](std::vector<std::string> parts) {
         parts.push_back(std::to_string(eCmdStartDialog) + " " + Id(dialog) + " " + Id(TObjectHandle()));
         return parts;
       },
       1},
  };
  // The first line is chosen once, and leads back into the dialog when it
  // offers a line; the second is not offered when the talk begins (a game
  // file offers every line).
  line.SetBool(DialogPartRemove, true, kWriteOnChange);
  const TObjectHandle begin = build.Action(
      "Begin", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, "getObject(" + Id(second) + "):setValue(VDialogPartAvailable, false)"},
                {eCmdStartDialog, dialog}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The line's action: the change, a minute's pause, the trace marked.
    const TObjectHandle action = p.game.CreateObject(eActions, line, DialogPartAction);
    build.Part(action, c.change);
    build.Part(action, {eCmdPause, {}, {}, 60000});
    build.Part(action, {eCmdSetValue, trace, {}, 0, 1});
    ASSERT_EQ(line.GetLink(DialogPartAction), action);
    file = game.Write();
    std::vector<std::string> chosen;
    int dialogShown = -1;
    {
      TGameControlRun run;
      Start(run);
      TGAction::AddRunningAction(InGame(run, begin));
      for (int i = 0; i < 3; ++i) run.Frame(20);
      run.ChooseDialogLine(0);
      chosen = LineParts(run);
      ASSERT_FALSE(chosen.empty());
      ASSERT_TRUE(run.control->SaveSavegameSlot(1));
      for (int i = 0; i < 70; ++i) run.Frame(1000);
      ASSERT_EQ(Trace(run), 1);
      dialogShown = run.control->GetDialog().IsNull() ? 0 : 1;
      EndRun();
    }
    TGameControlRun run;
    Start(run);
    TLogCapture log;
    ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
    EXPECT_EQ(LineParts(run), c.loaded(chosen));
    for (int i = 0; i < 70; ++i) run.Frame(1000);
    EXPECT_EQ(Trace(run), 1);
    ASSERT_EQ(dialogShown, 0);
    EXPECT_EQ(run.control->GetDialog().IsNull() ? 0 : 1, c.dialogShownAfterTheLoad);
    EndRun();
  }
}

// A game file whose game object owns one of its own actions where the
// game keeps the line's action: the game's load drops that link with a
// warning, and a line without an action of its own then makes a new empty
// action; the game file's action keeps its parts (the choice emptied the
// action it found there and made the line's of it).
TEST_F(SavegameDialogLineAgain, AGameFilesOwnActionInTheLinesPlaceKeepsItsParts) {
  std::string xml = game.project.game.SaveToXmlString();
  const size_t end = xml.find("</Game>");
  ASSERT_NE(end, std::string::npos);
  xml.insert(end, "<GameDialogAction parentLink=\"T\" id=\"" + std::to_string(other.GetObjectId().GetObjectId()) +
                      "\" tableId=\"" + std::to_string(eActions) + "\" LinkAny=\"F\"/>");
  file = game.project.Dir() / "owned.kpf";
  std::ofstream(file) << xml;
  TGameControlRun run;
  TLogCapture log;
  Start(run);
  EXPECT_TRUE(log.HasWarning("The project's link in the game object is dropped. Field GameDialogAction"));
  TGAction::AddRunningAction(InGame(run, talk));
  for (int i = 0; i < 3; ++i) run.Frame(20);
  run.ChooseDialogLine(1);
  const TObjectHandle made = run.GameObject().GetLink(GameDialogAction);
  ASSERT_FALSE(made.IsNull());
  EXPECT_NE(made.GetObjectId(), other.GetObjectId());
  TObjectList parts;
  InGame(run, other).GetLinks(ActionActionParts, 0, parts);
  EXPECT_EQ(parts.size(), 1u) << "the choice emptied the game file's action";
}

}  // namespace
