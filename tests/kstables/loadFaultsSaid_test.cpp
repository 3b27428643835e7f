// What a load says of the faults it passes over: a few lines of each kind,
// then how many more in one line, whatever the file holds, in both readers
// and on every walk of the file (a game file's pre-load and full load, a
// savegame state's check, judge and load).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "baselib/composedfileManager.h"
#include "baselib/kpffile.h"
#include "baselib/logRepeatLimit.h"
#include "datastruct/checkedSavegameState.h"
#include "datastruct/table.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"
#include "testsupport/log_repeat_count.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

constexpr int kFaults = 1000;

// The piece kFaults times, each "#" in it replaced by the count from 1.
std::string Repeat(const std::string& piece) {
  std::string text;
  for (int i = 1; i <= kFaults; ++i) {
    std::string one = piece;
    if (const size_t at = one.find('#'); at != std::string::npos) one.replace(at, 1, std::to_string(i));
    text += one;
  }
  return text;
}

// A game file's project, as an editor project file, with this inside its
// Characters table and that beside its tables.
std::string GameDocument(const std::string& inCharacters, const std::string& besideTables = {}) {
  return "<KestrovaneAdventure version=\"" + std::to_string(kGameFormatVersion) + "\"><Game/>\n" + besideTables +
         "<Characters tableId=\"" + std::to_string(eCharacters) + "\">" + inCharacters +
         "</Characters></KestrovaneAdventure>";
}

// The player's load of a game file: the pre-load, then the full load.
bool LoadAsThePlayerDoes(const std::filesystem::path& file) {
  TKestrovaneGame game;
  return game.LoadGame(file, "", 0, false, nullptr, nullptr) && game.LoadGame(file, "", 1, false, nullptr, nullptr);
}

// The check of a savegame's state, as every load of it starts. (A load
// holds the errors of its check and says the first, as the reason it
// refuses the state; the check is held to the limit all the same, so that
// the records held stay few.)
bool CheckSavegame(const std::filesystem::path& file) {
  TKestrovaneGame game;
  TKpfFile reader;
  TCheckedSavegameState state;
  return TComposedFileManager::OpenFileOrEntry(reader, file.string()) &&
         state.Read(game, reader, "", file.filename().string());
}

TEST(LoadFaultsSaid, EachKindOfFaultIsSaidAFewTimesThenCountedInOneLine) {
  TScratchDir dir;
  const std::string savegame = "<SaveGame version=\"" + std::to_string(kGameFormatVersion) + "\"><ActiveTexts tableId=\"" +
                               std::to_string(eActiveTexts) + "\">";
  struct TCase {
    const char* what;
    std::string file;
    std::function<void(const std::filesystem::path&)> write;
    std::function<bool(const std::filesystem::path&)> load;
    std::string said;  // how each line of the kind starts
  };
  auto text = [](std::string content) {
    return [content](const std::filesystem::path& file) { std::ofstream(file) << content; };
  };
  const std::vector<TCase> cases = {
      {"unknown elements of a game file", "unknown.kpf", text(GameDocument("", Repeat("<Bogus/>"))),
       LoadAsThePlayerDoes, "Error reading project file. Found unknown tag: Bogus."},
      {"text where an element stands in a game file", "text.kpf",
       text(GameDocument(Repeat("stray<Character id=\"#\"/>"))), LoadAsThePlayerDoes,
       "Error reading project file. Found text where an element stands: stray."},
      {"objects without an id in a game file's XML", "noid.kpf", text(GameDocument(Repeat("<Character/>"))),
       LoadAsThePlayerDoes, "Reading project file. An object of table Characters has no id and is passed over."},
      {"objects without an id in a game file's KBIN", "noid.kpx",
       [](const std::filesystem::path& file) {
         TKestrovaneGame editor;
         TTable* characters = nullptr;
         ASSERT_TRUE(editor.GetTable(eCharacters, &characters));
         // As a reader makes an object, before it sets its id.
         for (int i = 0; i < kFaults; ++i) characters->CreateEmptyObject();
         ASSERT_TRUE(editor.Save(file, nullptr));
       },
       LoadAsThePlayerDoes, "Reading project file noid.kpx. An object of table Characters has no id"},
      {"unknown elements of a savegame", "unknown.xml",
       text(savegame + Repeat("<ActiveText id=\"#\"><Bogus/></ActiveText>") + "</ActiveTexts></SaveGame>"),
       CheckSavegame, "Error reading project file. Found unknown tag: Bogus."},
      {"objects without an id in a savegame", "noid.xml",
       text(savegame + Repeat("<ActiveText/>") + "</ActiveTexts></SaveGame>"), CheckSavegame,
       "Error reading project file. An object of table ActiveTexts has no id."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path file = dir / c.file;
    c.write(file);
    TLogCapture log;
    c.load(file);
    size_t said = 0;
    for (const TLogRecord& record : log.Records())
      if (record.text.rfind(c.said, 0) == 0) ++said;
    EXPECT_EQ(said, TLogRepeatLimit::kSaidPerKind);
    const std::vector<TRepeatCount> counts = RepeatCountsIn(log.Records());
    ASSERT_EQ(counts.size(), 1u);
    // A savegame's load may be cut short by its budget before it meets
    // them all.
    EXPECT_GT(counts[0].count, 0u);
    EXPECT_LE(counts[0].count, kFaults - TLogRepeatLimit::kSaidPerKind);
    EXPECT_EQ(counts[0].kind.rfind(c.said, 0), 0u) << counts[0].kind;
    EXPECT_LT(log.Records().size(), 40u);
  }
}

// An XML savegame state is read once and walked three times (its check, its
// judge, its load): a fault that each walk meets is said once all the same.
TEST(LoadFaultsSaid, AnXmlStatesWarningIsSaidOnceThoughEachWalkMeetsIt) {
  TScratchDir dir;
  std::ofstream(dir / "save.xml") << "<SaveGame version=\"171\"><Game GameFadeDelay=\"5\" Bogus=\"1\"/></SaveGame>";
  TKestrovaneGame running;
  running.CreateObject(eScenes, running.GetGameObject(), GameSceneLinks);
  TLogCapture log;
  ASSERT_TRUE(running.LoadSavegame(dir / "save.xml", ""));
  size_t said = 0;
  for (const TLogRecord& record : log.Records())
    if (record.level == LOG_WARNING && record.text.find("Unknown attribute Bogus passed over") != std::string::npos)
      ++said;
  EXPECT_EQ(said, 1u);
}

// A file's name is the file's too: a load that names the file in its
// lines writes it with control characters escaped, as it writes the names
// and excerpts it takes from the file's content, so that no name makes a
// line of its own in the log or a terminal's escape.
TEST(LoadFaultsSaid, AFileNameReachesTheLogWithItsControlCharactersEscaped) {
  TScratchDir dir;
  const std::string name = "line\nError: forged\x1b[2J";
  struct TCase {
    const char* what;
    std::string file;
    std::string content;
    std::function<bool(const std::filesystem::path&)> load;
  };
  const std::vector<TCase> cases = {
      {"a game file with unknown elements", name + ".kpf", GameDocument("", "<Bogus/>"), LoadAsThePlayerDoes},
      {"a savegame that is no XML", name + ".xml", "<SaveGame version=\"", CheckSavegame},
      {"a savegame whose object has no id", name + ".xml",
       "<SaveGame version=\"" + std::to_string(kGameFormatVersion) + "\"><ActiveTexts tableId=\"" +
           std::to_string(eActiveTexts) + "\"><ActiveText/></ActiveTexts></SaveGame>",
       [](const std::filesystem::path& file) {
         TKestrovaneGame game;
         return game.LoadSavegame(file, "");
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path file = dir / c.file;
    std::ofstream(file) << c.content;
    TLogCapture log;
    c.load(file);
    size_t naming = 0;
    for (const TLogRecord& record : log.Records()) {
      if (record.text.find("line") != std::string::npos && record.text.find("forged") != std::string::npos) ++naming;
      EXPECT_EQ(record.text.find_first_of("\n\x1b"), std::string::npos) << record.text;
    }
    EXPECT_GE(naming, 1u) << "no line names the file";
  }
}

}  // namespace
