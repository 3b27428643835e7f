// The test game loads from its game file (pre-load, then full load), from
// its source project and from a binary project converted from it, and all
// three hold the same project.
#include <gtest/gtest.h>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/progressevent.h"
#include "kstables/schemas.h"
#include "kstables/object.h"
#include "kstables/olderProject.h"
#include "kstables/scene.h"
#include "kstables/sText.h"
#include "kstables/testgameFiles.h"
#include "kstables/textfixture.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

const std::filesystem::path kGameFile = KS_BUILD_DIR "/tests/testgame/testgame.kes";

struct TRecordedEvents : TProgressEventHandler {
  std::vector<std::string> texts;
  void ProcessEvent(const LoadSaveProgressEvent& event) override {
    if (event.tableId == LoadSaveProgressEvent::kNoTable) texts.push_back(event.text);
  }
};

class TestGame : public ::testing::Test {
 protected:
  ~TestGame() override { TComposedFileManager::CloseAll(); }

  // The player's road: pre-load, then the full load of the same entry.
  bool LoadGameFile(TKestrovaneGame& project) {
    const std::string& password = TContainerPasswords::GameData();
    if (!TComposedFileManager::OpenMainContainer(kGameFile, password)) return false;
    const std::string entry = TComposedFileManager::MakeProjectEntryName(
        kGameFile, TComposedFileManager::GetMainContainer().GetEntryCount());
    return project.LoadGame(entry, password, 0, false, nullptr, nullptr) &&
           project.LoadGame(entry, password, 1, false, nullptr, nullptr);
  }
};

TEST_F(TestGame, LoadsAlikeFromGameFileSourceAndBinaryProject) {
  TLogCapture log;
  TKestrovaneGame fromSource;
  TRecordedEvents events;
  ASSERT_TRUE(fromSource.LoadGame(kTestGameProject, "", 2, false, nullptr, &events));
  EXPECT_EQ(events.texts, (std::vector<std::string>{"ProgressLoad", "ProgressUpdateVersion", "ProgressLoadFinalizing"}));
  EXPECT_FALSE(fromSource.IsModified());

  TKestrovaneGame fromGameFile;
  ASSERT_TRUE(LoadGameFile(fromGameFile));

  TScratchDir scratch;
  const std::filesystem::path binary = scratch.Path() / "testgame.kpx";
  ASSERT_TRUE(fromSource.Save(binary, nullptr));
  TKestrovaneGame fromBinary;
  ASSERT_TRUE(fromBinary.LoadGame(binary, "", 2, true, nullptr, nullptr));

  const std::string expected = fromSource.SaveToXmlString();
  EXPECT_NE(expected.find("Great Hall"), std::string::npos);
  EXPECT_EQ(fromGameFile.SaveToXmlString(), expected);
  EXPECT_EQ(fromBinary.SaveToXmlString(), expected);
  EXPECT_EQ(log.Count(LOG_ERROR), 0u);
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
}

TEST_F(TestGame, ReadsItsContentThroughTheAccessors) {
  TKestrovaneGame project;
  ASSERT_TRUE(LoadGameFile(project));
  TObjectHandle game = project.GetGameObject();
  EXPECT_EQ(game.GetPoint(GameWindowResolution), (TPoint{320, 200}));
  EXPECT_EQ(game.GetInt(GameFadeDelay), 400);
  // Savegame-only settings start from their defaults after a project read,
  // also those the file stores and the full load reads a second time.
  EXPECT_FALSE(game.GetBool(GameQuake));
  EXPECT_EQ(game.GetPoint(GameVideoSubtitlePosition), (TPoint{-1, -1}));
  EXPECT_EQ(game.GetInt(GameTextSpeed), 100);

  TObjectHandle german;
  ASSERT_TRUE(project.FindObjectByName("Deutsch", eLanguages, &german));
  SetTextLanguage(game.GetLink(GameStandardLanguage));
  TTScene hall(game.GetLink(GameFirstScene));
  EXPECT_EQ(hall.GetNameText(), "Great Hall");
  EXPECT_EQ(hall.GetHandle().GetInt(SceneBrightness), 100);
  EXPECT_EQ(hall.GetHandle().GetSprite(SceneSprite).GetPath().ToWx(), "pictures/hall.png");
  TObjectList objects;
  hall.GetHandle().GetLinks(SceneObjects, 1, objects);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_TRUE(objects[0].GetParent() == hall.GetHandle());
  EXPECT_EQ(objects[0].GetInt(ObjectVisibility), 100);
  SetTextLanguage(german);
  EXPECT_EQ(TTObject(objects[0]).GetNameText(), "T\xC3\xBCr");
  SetTextLanguage(game.GetLink(GameStandardLanguage));

  std::vector<TUtf8String> files;
  hall.CollectFiles(files);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].ToWx(), "sounds/step.ogg");
  EXPECT_EQ(files[2].ToWx(), "music/hall.ogg");

  TObjectList texts;
  project.CollectTexts(eTexts, texts, false);
  // Name texts of objects, items and characters, action and dialog lines,
  // the comment and the look button's name.
  EXPECT_EQ(texts.size(), 7u);
}

TEST_F(TestGame, ItsLinesShowWithValuesAndPauses) {
  TKestrovaneGame project;
  ASSERT_TRUE(project.LoadGame(kTestGameProject, "", 2, false, nullptr, nullptr));
  SetTextLanguage(project.GetGameObject().GetLink(GameStandardLanguage));
  TObjectHandle line;
  ASSERT_TRUE(project.GetObject(TObjectId(4, eTexts), &line, true));
  TObjectHandle active = project.CreateObject(eActiveTexts, TObjectHandle(), -1);
  TSText shown(active, line, nullptr, true);
  shown.StartTextWithOutput(2, 0);
  EXPECT_EQ(active.GetString(TextCurrentText), "The door is locked.");
  EXPECT_EQ(active.GetInt(TextTimeToWait), 2000);
  shown.CalculateRestText();
  EXPECT_EQ(active.GetString(TextCurrentText), "You have 12 coins.");
}

TEST_F(TestGame, SavegameStateReturnsIntoTheLoadedGame) {
  TKestrovaneGame running;
  ASSERT_TRUE(running.LoadGame(kTestGameProject, "", 2, false, nullptr, nullptr));
  TObjectHandle game = running.GetGameObject();
  TObjectHandle hall = game.GetLink(GameFirstScene);
  game.SetInt(GameTextSpeed, 150, kWriteOnChange);
  game.AddLink(GameCurrentScene, hall, false);
  hall.SetInt(SceneMusicVolume, 33, kWriteOnChange);
  TObjectHandle active = running.CreateObject(eActiveTexts, TObjectHandle(), -1);
  active.SetString(TextRemainingText, "rest of it", kWriteOnChange);
  TScratchDir scratch;
  ASSERT_TRUE(WriteSavegameState(running, scratch.Path() / "save.dat"));

  TKestrovaneGame restored;
  ASSERT_TRUE(restored.LoadGame(kTestGameProject, "", 2, false, nullptr, nullptr));
  ASSERT_TRUE(restored.LoadSavegame(scratch.Path() / "save.dat", ""));
  TObjectHandle restoredGame = restored.GetGameObject();
  EXPECT_EQ(restoredGame.GetInt(GameTextSpeed), 150);
  EXPECT_EQ(restoredGame.GetLink(GameCurrentScene).GetObjectId(), hall.GetObjectId());
  EXPECT_EQ(restoredGame.GetLink(GameFirstScene).GetInt(SceneMusicVolume), 33);
  TObjectList texts;
  restored.GetTableObjects(eActiveTexts, &texts, false);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].GetString(TextRemainingText), "rest of it");
  EXPECT_FALSE(restored.LoadSavegame(scratch.Path() / "missing.dat", ""));
}

// A version-152 project whose game object sets a field of that version
// only and the hold time, followed by the elements given.
void WriteVersion152Project(const std::filesystem::path& file, const char* after) {
  WriteOlderProject(file, 152, " GamePreallocatedTextures3Bpt=\"7\" GameHoldTime=\"450\"", after);
}

// A project of an older version reads the fields that version had and ends
// with the current schemas, the older values dropped; so does one that the
// reader gives up on half-way, whose schemas would otherwise stay those of
// its version for every project of the process.
TEST_F(TestGame, AnOlderProjectEndsInTheCurrentSchemas) {
  struct TCase {
    const char* after;
    bool loads;
  };
  for (const TCase& row : {TCase{"", true}, TCase{"<Broken/>", false}}) {
    SCOPED_TRACE(row.after);
    TScratchDir scratch;
    const std::filesystem::path file = scratch.Path() / "old.kpf";
    WriteVersion152Project(file, row.after);
    TKestrovaneGame project;
    TLogCapture log;
    EXPECT_EQ(project.LoadGame(file, "", 2, false, nullptr, nullptr), row.loads);
    EXPECT_FALSE(GetGameTypeGroup().Declares(GamePreallocatedTextures3Bpt));
    EXPECT_EQ(GetGameTypeGroup().GetStoredVersion(), 171);
    EXPECT_EQ(GetGameTypeGroup().GetObsoleteBlockSize(), 0);
    if (!row.loads) continue;
    EXPECT_EQ(log.Count(LOG_WARNING) + log.Count(LOG_ERROR), 0u);
    EXPECT_EQ(project.GetGameObject().GetInt(GameHoldTime), 450);
    EXPECT_FALSE(project.IsModified());
  }
}

TEST_F(TestGame, LoadGameWithFileCheckRefusesWhatIsNoFile) {
  TScratchDir scratch;
  TKestrovaneGame project;
  TRecordedEvents events;
  EXPECT_FALSE(project.LoadGame(scratch.Path(), "", 2, true, nullptr, &events));
  EXPECT_FALSE(project.LoadGame(scratch.Path() / "missing.kpf", "", 2, true, nullptr, &events));
  EXPECT_TRUE(events.texts.empty());
  EXPECT_EQ(project.GetObjectCount(eLanguages), 1);
}

}  // namespace
