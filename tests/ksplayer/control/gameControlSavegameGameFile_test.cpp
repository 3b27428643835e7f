// A savegame of another game file, loaded by the game control. A savegame
// names the game file that the project names (GameComposedFile) by its bare
// name; the load looks for it beside the running game and in the program
// directory, switches to it and judges the state against that game before
// the switch. A game file that cannot be played, or a state that the other
// game cannot take, is refused in one error line that names the savegame,
// and the running game goes on as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "baselib/standardpaths.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/datagrp.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "kstables/kestrovaneGame.h"
#include "ksplayer/savegames/savegameRun.h"
#include "testsupport/project_file_links.h"
#include "testsupport/savegame_file.h"

namespace {

using namespace xmlname;

// A file of the program directory, where the game file that a savegame
// names is looked for, under a name of this process's own; removed at the
// end.
class TProgramDirectoryFile {
 public:
  explicit TProgramDirectoryFile(const std::string& name)
      : file_(std::filesystem::path(TStandardPaths().GetDataDir()) /
              ("savegame-game-" + std::to_string(::getpid()) + "-" + name)) {}
  ~TProgramDirectoryFile() {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }
  TProgramDirectoryFile(const TProgramDirectoryFile&) = delete;
  TProgramDirectoryFile& operator=(const TProgramDirectoryFile&) = delete;
  const std::filesystem::path& Path() const { return file_; }
  std::string Name() const { return file_.filename().string(); }

 private:
  std::filesystem::path file_;
};

class GameControlSavegameGameFile : public TSavegameRun {
 protected:
  // A savegame container as a save writes it, with the project's state.
  static bool WriteSavegameFile(TKestrovane& project, const std::filesystem::path& savegame) {
    TXMLStringWriter writer;
    return project.SaveToWriter(writer) && WriteSavegameContainer(writer.GetBuffer(), "kst_savedata1.xml", savegame);
  }
};

// The second game's state, whose dialog action (an action the game made
// while it ran, which the state holds under the game object) has the id
// that an action of a scene holds in the first game, loads into the second
// game: it is judged against that game, not the running one.
TEST_F(GameControlSavegameGameFile, AStateOfAnotherGameFileIsJudgedAgainstThatGame) {
  const TObjectHandle look = game.project.OwnAction(game.project.scene, SceneActions, "Look", 0);
  TGameControlRun run;
  Start(run);
  TTestGame second;
  TProgramDirectoryFile secondFile("second.kpf");
  ASSERT_TRUE(second.project.game.Save(secondFile.Path(), nullptr));
  // The second game as it ran: its dialog action a copy it made.
  second.project.game.BeginPlay();
  const TObjectHandle dialogAction =
      second.project.game.CreateObject(eActions, second.project.gameObject, GameDialogAction);
  ASSERT_EQ(dialogAction.GetObjectId(), look.GetObjectId());
  second.project.gameObject.SetInt(GameFadeDelay, 4321, kWriteOnChange);
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameFile(second.project.game, dir / "savegame01.dat"));

  TLogCapture log;
  EXPECT_TRUE(run.control->LoadSavegameFile(dir / "savegame01.dat", secondFile.Name()));
  EXPECT_EQ(log.Count(LOG_ERROR), 0u);
  EXPECT_EQ(run.control->GetGamePath().filename(), secondFile.Name());
  EXPECT_EQ(run.GameObject().GetInt(GameFadeDelay), 4321) << "the state loaded";
}

// A state that holds a parent link to an object of the second game's file
// (which the load keeps, where the game holds only the action it makes) is
// refused before the switch: the running game, which holds no such action,
// goes on as it was.
TEST_F(GameControlSavegameGameFile, AStateWhoseParentLinkNamesAnObjectOfTheOtherGameIsRefusedBeforeTheSwitch) {
  TGameControlRun run;
  Start(run);
  const std::filesystem::path firstGame = run.control->GetGamePath();
  TTestGame second;
  const TObjectHandle held = second.project.game.CreateObject(eActions, TObjectHandle(), -1);
  TProgramDirectoryFile secondFile("second.kpf");
  ASSERT_TRUE(second.project.game.Save(secondFile.Path(), nullptr));
  // As a damaged state holds it: no setter takes it.
  LinkAsProjectFile(second.project.gameObject, GameDialogAction, held, true);
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameFile(second.project.game, dir / "savegame01.dat"));
  TObjectHandle inTheRunningGame;
  ASSERT_FALSE(run.control->GetGameData()->GetObject(held.GetObjectId(), &inTheRunningGame, false));

  TLogCapture log;
  EXPECT_FALSE(run.control->LoadSavegameFile(dir / "savegame01.dat", secondFile.Name()));
  EXPECT_EQ(log.Count(LOG_ERROR), 1u);
  EXPECT_TRUE(log.HasError("which the game did not make anew"));
  EXPECT_EQ(run.control->GetGamePath(), firstGame);
  EXPECT_FALSE(run.control->IsLoadingSavegame());
}

// The game file the savegame names cannot be played: missing, damaged, a
// game without a character to start with, or outside the program
// directory. The savegame is refused before anything changes, in one error
// line that names the savegame file, and the first game goes on with the
// current schemas.
TEST_F(GameControlSavegameGameFile, ASavegameOfAGameFileThatCannotBePlayedIsRefusedInOneLineNamingIt) {
  TGameControlRun run;
  Start(run);
  const std::filesystem::path firstGame = run.control->GetGamePath();
  TScratchDir dir;
  const std::filesystem::path savegame = dir / "savegame01.dat";
  ASSERT_TRUE(WriteSavegameFile(*run.control->GetGameData(), savegame));
  TProgramDirectoryFile missing("missing.kpf"), damaged("damaged.kpf"), noHero("nohero.kpf");
  { std::ofstream(damaged.Path()) << "<KestrovaneAdventure version=\"171\"><Game><Broken></KestrovaneAdventure>"; }
  {
    TKestrovaneGame empty;
    ASSERT_TRUE(empty.Save(noHero.Path(), nullptr));
  }
  struct TCase {
    const char* what;
    std::string gameFile;
  };
  const std::vector<TCase> cases = {
      {"a game file that is not there", missing.Name()},
      {"a game file that does not load", damaged.Name()},
      {"a game without a character to start with", noHero.Name()},
      {"a game file outside the program directory", "../elsewhere.kpf"},
  };
  run.GameObject().SetInt(GameFadeDelay, 777, kWriteOnChange);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLogCapture log;
    EXPECT_FALSE(run.control->LoadSavegameFile(savegame, c.gameFile));
    EXPECT_EQ(log.Count(LOG_ERROR), 1u);
    for (const TLogRecord& record : log.Records()) {
      if (record.level == LOG_ERROR) {
        EXPECT_NE(record.text.find(savegame.string()), std::string::npos) << "names no savegame: " << record.text;
      }
    }
    EXPECT_EQ(run.control->GetGamePath(), firstGame);
    EXPECT_EQ(run.GameObject().GetInt(GameFadeDelay), 777);
    EXPECT_FALSE(run.control->IsLoadingSavegame());
    TTable* texts = nullptr;
    ASSERT_TRUE(run.control->GetGameData()->GetTable(eActiveTexts, &texts));
    EXPECT_TRUE(texts->GetTypeGroup()->GetTypeData(TextAlignment).IsInStoredVersion()) << "the current schemas";
  }
}

// Run from a file of another name than the project names (renamed, or
// named in other capitals), the game's own savegame names the project's
// name: the load takes it for the running game, and it loads.
TEST_F(GameControlSavegameGameFile, AGameRunFromARenamedFileLoadsItsOwnSavegame) {
  game.project.gameObject.SetPath(GameComposedFile, "garden.kpf", kWriteOnChange);
  file = game.Write("GARDEN.KPF");
  TGameControlRun run;
  Start(run);
  run.GameObject().SetInt(GameFadeDelay, 111, kWriteOnChange);
  ASSERT_TRUE(run.control->SaveSavegameSlot(3));
  run.GameObject().SetInt(GameFadeDelay, 222, kWriteOnChange);
  TLogCapture log;
  EXPECT_TRUE(run.control->LoadSavegameSlot(3));
  EXPECT_EQ(log.Count(LOG_ERROR), 0u);
  EXPECT_EQ(run.GameObject().GetInt(GameFadeDelay), 111);
}

// A game played from a directory of its own, which a script replaces by
// the second game file beside it (ReplaceGame with a path, as the running
// game names it). A savegame of either game names its file by its bare
// name, which the load finds beside the running game: the first game's
// savegame loads in the second, and the second's back in the first.
TEST_F(GameControlSavegameGameFile, ASaveLoadsAfterTheGameWasReplacedByTheGameFileBesideIt) {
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
