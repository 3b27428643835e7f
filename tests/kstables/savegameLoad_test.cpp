// Savegame states of older versions loaded over a running game get the
// savegame version steps.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include "baselib/xmlStringWriter.h"
#include "datastruct/kestrovane.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

struct TSavegameCase {
  int version;
  bool ownerFromSpeaker;
  int alignment;
  bool startedByUser;
};

TEST(SavegameLoad, OlderStatesGetTheStepsAboveTheirVersion) {
  const TSavegameCase cases[] = {{120, true, 0, true},
                                 {130, false, 0, true},
                                 {140, false, 0, false},
                                 {155, false, 2, false},
                                 {171, false, 2, false}};
  TScratchDir dir;
  for (const TSavegameCase& c : cases) {
    SCOPED_TRACE("savegame version " + std::to_string(c.version));
    TKestrovaneGame game;
    TObjectHandle hero = game.CreateObject(eCharacters, game.GetGameObject(), GameCharacterLinks);
    ASSERT_EQ(hero.GetObjectId().GetObjectId(), 1);
    const std::string speaker =
        c.version < 125 ? "<TextSpeaker parentLink=\"F\" id=\"1\" tableId=\"0\" LinkAny=\"F\"/>" : "";
    const std::string alignment = c.version >= 155 ? " TextAlignment=\"2\"" : "";
    const std::string started = c.version >= 133 ? " AnimationStartedByUser=\"F\"" : "";
    const std::filesystem::path file = dir / ("save" + std::to_string(c.version) + ".xml");
    std::ofstream(file) << "<SaveGame version=\"" << c.version << "\"><Game/>"
                        << "<ActiveTexts tableId=\"24\"><ActiveText id=\"1\"" << alignment << ">" << speaker
                        << "</ActiveText></ActiveTexts><ActiveAnimations tableId=\"26\"><ActiveAnimation id=\"1\""
                        << started << "/></ActiveAnimations></SaveGame>";
    ASSERT_TRUE(game.LoadSavegame(file, ""));
    TObjectHandle text, animation;
    ASSERT_TRUE(game.GetObject(TObjectId(1, eActiveTexts), &text, false));
    ASSERT_TRUE(game.GetObject(TObjectId(1, eActiveAnimations), &animation, false));
    EXPECT_EQ(text.GetLink(TextOwner) == hero, c.ownerFromSpeaker);
    EXPECT_EQ(text.GetInt(TextAlignment), c.alignment);
    EXPECT_EQ(animation.GetBool(AnimationStartedByUser), c.startedByUser);
    game.FreeObsoleteValues();
    game.BuildSchemas(kGameFormatVersion);
  }
}

// Older XML savegames name the three savegame-only tables and their objects
// differently; those names are read in savegames only.
TEST(SavegameLoad, OlderTableNamesAreReadInSavegamesOnly) {
  TScratchDir dir;
  const std::string tables =
      "<TextsSave tableId=\"24\"><TextSave id=\"1\"/></TextsSave>"
      "<ActionsSave tableId=\"25\"><ActionSave id=\"2\"/><ActionSave id=\"4\"/></ActionsSave>"
      "<AnimationsSave tableId=\"26\"><AnimationSave id=\"3\"/></AnimationsSave>";
  std::ofstream(dir / "save.xml") << "<SaveGame version=\"171\"><Game/>" << tables << "</SaveGame>";
  TKestrovaneGame game;
  ASSERT_TRUE(game.LoadSavegame(dir / "save.xml", ""));
  EXPECT_EQ(game.GetObjectCount(eActiveTexts), 1);
  EXPECT_EQ(game.GetObjectCount(eActiveActions), 2);
  EXPECT_EQ(game.GetObjectCount(eActiveAnimations), 1);
  EXPECT_TRUE(game.GetObject(TObjectId(4, eActiveActions), nullptr, false));
  EXPECT_TRUE(game.GetObject(TObjectId(3, eActiveAnimations), nullptr, false));

  std::ofstream(dir / "project.kpf") << "<KestrovaneAdventure version=\"171\"><Game/>" << tables
                                     << "</KestrovaneAdventure>";
  TKestrovaneGame project;
  TLogCapture log;
  EXPECT_FALSE(project.LoadGame(dir / "project.kpf", "", 2, false, nullptr, nullptr));
  EXPECT_TRUE(log.HasError("Found unknown tag: TextsSave."));
}

// A savegame sets savegame state only. A file that names project fields (a
// project stream passed off as a savegame, or a doctored one) leaves the
// game's project fields as they were: scripts, names, positions.
TEST(SavegameLoad, ProjectFieldsInASavegameAreReadPast) {
  TScratchDir dir;
  // The same objects in both projects, with other values.
  auto build = [](TKestrovaneGame& game, const std::string& company, const std::string& script, TPoint position,
                  int step) {
    TObjectHandle root = game.GetGameObject();
    root.SetString(GameCompanyName, company, kWriteOnChange);
    TObjectHandle code = game.CreateObject(eScripts, root, GameScriptLinks);
    code.SetString(ScriptScript, script, kWriteOnChange);
    TObjectHandle scene = game.CreateObject(eScenes, root, GameSceneLinks);
    TObjectHandle object = game.CreateObject(eObjects, scene, SceneObjects);
    object.SetPoint(ObjectPosition, position, kWriteOnChange);
    TObjectHandle bar = game.CreateObject(eInterfaces, root, GameInterfaces);
    bar.SetInt(InterfaceScrollStepSize, step, kWriteOnChange);  // project and savegame state
    return std::make_tuple(code, object, bar);
  };
  TKestrovaneGame running;
  auto [code, object, bar] = build(running, "Garden", "print('hello')", {10, 20}, 1);
  TKestrovaneGame doctored;
  build(doctored, "Evil", "os.exit()", {99, 99}, 3);
  TXMLStringWriter writer;
  ASSERT_TRUE(doctored.WriteBinaryProject({}, nullptr, false, &writer));
  const std::filesystem::path file = dir / "save.dat";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(writer.GetBuffer().GetData()), writer.GetBuffer().GetSize());

  ASSERT_TRUE(running.LoadSavegame(file, ""));
  EXPECT_EQ(running.GetGameObject().GetString(GameCompanyName), "Garden");
  EXPECT_EQ(code.GetString(ScriptScript), "print('hello')");
  EXPECT_EQ(object.GetPoint(ObjectPosition), (TPoint{10, 20}));
  EXPECT_EQ(bar.GetInt(InterfaceScrollStepSize), 3);  // savegame state is taken

  // The same in an XML savegame.
  std::ofstream(dir / "save.xml") << "<SaveGame version=\"171\"><Game GameCompanyName=\"Evil\" "
                                     "GameSaveGameName=\"Title\"/><Scripts tableId=\"30\"><Script id=\""
                                  << code.GetObjectId().GetObjectId()
                                  << "\" ScriptScript=\"os.exit()\"/></Scripts></SaveGame>";
  ASSERT_TRUE(running.LoadSavegame(dir / "save.xml", ""));
  EXPECT_EQ(running.GetGameObject().GetString(GameCompanyName), "Garden");
  EXPECT_EQ(running.GetGameObject().GetString(GameSaveGameName), "Title");
  EXPECT_EQ(code.GetString(ScriptScript), "print('hello')");
}

// A state of an older version is read with the schemas of that version;
// loaded or not, the game goes on with the current ones. (Left with the
// older ones, a project whose load had failed freed its values past their
// ends when it was destroyed: found by the savegame fuzzer.)
TEST(SavegameLoad, AStateOfAnOlderVersionLeavesTheCurrentSchemas) {
  TScratchDir dir;
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "broken" : "whole");
    TKestrovaneGame game;
    const std::filesystem::path file = dir / "old.xml";
    std::ofstream(file) << "<SaveGame version=\"120\"><Game GameSaveGameName=\"Old\"/><ActiveTexts tableId=\"24\">"
                        << "<ActiveText id=\"1\"/></ActiveTexts>" << (broken ? "<Broken>" : "") << "</SaveGame>";
    TLogCapture log;
    EXPECT_EQ(game.LoadSavegame(file, ""), !broken);
    TTable* texts = nullptr;
    ASSERT_TRUE(game.GetTable(eActiveTexts, &texts));
    // A field the older version did not know is one of the schemas again.
    EXPECT_TRUE(texts->GetTypeGroup()->GetTypeData(TextAlignment).IsInStoredVersion());
  }
}

}  // namespace
