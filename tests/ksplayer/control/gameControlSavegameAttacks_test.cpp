// A savegame that names another game file, and that file cannot be played:
// missing, damaged, or a game that does not start. The savegame is refused
// before anything changes, said in one error line that names the savegame
// file, and the first game goes on. (Each row fails where the refusal is
// said in several lines, or in none that names the savegame.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <system_error>

#include "baselib/composedfileManager.h"
#include "baselib/standardpaths.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/savegames/savegameState.h"
#include "kstables/kestrovaneGame.h"
#include "testGame.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/parent_tree_check.h"
#include "testsupport/savegame_file.h"

namespace {

using namespace xmlname;

// A file of the program directory under a name of this process's own,
// removed at the end.
class TProgramDirectoryFile {
 public:
  explicit TProgramDirectoryFile(const std::string& name)
      : file_(std::filesystem::path(TStandardPaths().GetDataDir()) /
              ("attack-" + std::to_string(::getpid()) + "-" + name)) {}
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

TEST(GameControlSavegameAttacks, ASavegameOfAGameFileThatCannotBePlayedIsSaidOnceNamingTheSavegame) {
  TTestGame game;
  TGameControlRun run;
  ASSERT_TRUE(run.Start(game.Write()));
  const std::filesystem::path firstGame = run.control->GetGamePath();
  TScratchDir dir;
  const std::filesystem::path savegame = dir / "savegame01.dat";
  {
    TXMLStringWriter writer;
    ASSERT_TRUE(run.control->GetGameData()->SaveToWriter(writer));
    ASSERT_TRUE(WriteSavegameContainer(writer.GetBuffer(), "kst_savedata1.xml", savegame));
  }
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
    const auto records = log.Records();
    for (const TLogRecord& record : records)
      if (record.level == LOG_ERROR)
        EXPECT_NE(record.text.find(savegame.string()), std::string::npos) << "names no savegame: " << record.text;
    EXPECT_EQ(run.control->GetGamePath(), firstGame);
    EXPECT_EQ(run.GameObject().GetInt(GameFadeDelay), 777);
    EXPECT_FALSE(run.control->IsLoadingSavegame());
    TTable* texts = nullptr;
    ASSERT_TRUE(run.control->GetGameData()->GetTable(eActiveTexts, &texts));
    EXPECT_TRUE(texts->GetTypeGroup()->GetTypeData(TextAlignment).IsInStoredVersion()) << "the current schemas";
  }
}

// A savegame file whose XML state hides a link inside an item of the
// hero's items: the game control's load judges the item and loads what it
// holds too. Here the hero's items own the game object, or the hero
// itself: the load must refuse it, and leaves the parents a tree; the
// game's action that clears the hero's items then takes the items only,
// not the game's scenes and characters with them.
TEST(GameControlSavegameAttacks, AnItemInsideAnItemIsJudgedBeforeTheLoad) {
  auto link = [](const std::string& id, int table, bool parent, const std::string& inside) {
    const std::string attributes = "parentLink=\"" + std::string(parent ? "T" : "F") + "\" id=\"" + id +
                                   "\" tableId=\"" + std::to_string(table) + "\" LinkAny=\"F\"";
    return inside.empty() ? "<Link " + attributes + "/>" : "<Link " + attributes + ">" + inside + "</Link>";
  };
  struct TCase {
    const char* what;
    int table;
    bool hero;  // the hero, else the game object
  };
  const std::vector<TCase> cases = {{"the game object", -1, false}, {"the hero itself", eCharacters, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTestGame game;
    TActionBuilder build{game.project};
    const TObjectHandle clear = build.Action("Clear", {{eCmdClearItems, game.hero}});
    TGameControlRun run;
    ASSERT_TRUE(run.Start(game.Write()));
    const std::string heroId = std::to_string(game.hero.GetObjectId().GetObjectId());
    const std::string owned = link(c.hero ? heroId : "1", c.table, true, "");
    TMemoryBuffer state;
    state.AppendString("<SaveGame version=\"171\"><Game/><Characters tableId=\"0\"><Character id=\"" + heroId +
                       "\"><CharacterItems>" + link("-1", -1, false, owned) +
                       "</CharacterItems></Character></Characters></SaveGame>");
    TScratchDir dir;
    ASSERT_TRUE(WriteSavegameContainer(state, "kst_savedata1.xml", dir / "savegame01.dat"));
    TLogCapture log;
    EXPECT_FALSE(run.control->LoadSavegameFile(dir / "savegame01.dat", ""));
    EXPECT_EQ(log.Count(LOG_ERROR), 1u);
    EXPECT_EQ(ParentTreeProblems(*run.control->GetGameData()), "");
    run.Frame(20);
    TObjectHandle loadedClear;
    ASSERT_TRUE(run.control->GetGameData()->GetObject(clear.GetObjectId(), &loadedClear, false));
    TGAction::AddRunningAction(loadedClear);
    run.Frame(20);
    run.Frame(20);
    EXPECT_EQ(run.control->GetGameData()->GetObjectCount(eScenes), 1);
    EXPECT_EQ(run.control->GetGameData()->GetObjectCount(eCharacters), 1);
    TGAction::DeleteAllRunningActions();
  }
}

// A game's savegames carry the name of the game file that the project
// names (GameComposedFile), not the name of the file the game runs from.
// Run from a file of another name (renamed, or named in other capitals),
// the game's own savegame names a game file that is not the running one:
// the load looks for that file, and refuses the player's own savegame
// when it is not there.
TEST(GameControlSavegameAttacks, AGameRunFromARenamedFileLoadsItsOwnSavegame) {
  TTestGame game;
  game.project.gameObject.SetPath(GameComposedFile, "garden.kpf", kWriteOnChange);
  TGameControlRun run;
  ASSERT_TRUE(run.Start(game.Write("GARDEN.KPF")));
  TScratchDir savegames;
  InitSavegameDirectory(savegames.Path());
  run.GameObject().SetInt(GameFadeDelay, 111, kWriteOnChange);
  ASSERT_TRUE(run.control->SaveSavegameSlot(3));
  run.GameObject().SetInt(GameFadeDelay, 222, kWriteOnChange);
  TLogCapture log;
  EXPECT_TRUE(run.control->LoadSavegameSlot(3));
  EXPECT_EQ(log.Count(LOG_ERROR), 0u);
  EXPECT_EQ(run.GameObject().GetInt(GameFadeDelay), 111);
  InitSavegameDirectory(std::filesystem::path());
}

}  // namespace
