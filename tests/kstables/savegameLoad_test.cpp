// Savegame states loaded over a running game: older versions get the
// savegame version steps; project fields and damaged schema trees.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include "baselib/xmlNames.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/kestrovane.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"
#include "testsupport/savegame_file.h"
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

// The schema tree at the head of a savegame's state says which field each
// value belongs to. A tree the savegame writer never writes is damage: the
// state does not load, the message names the stream and what is wrong, and
// no value of the game's objects changes. (Read on, such a tree sends values
// to other fields or nowhere, and the state "loaded" with nothing restored.)
TEST(SavegameLoad, AStateWhoseSchemaTreeIsDamagedDoesNotLoad) {
  auto build = [](TKestrovaneGame& game, const std::string& title) {
    TObjectHandle root = game.GetGameObject();
    TObjectHandle scene = game.CreateObject(eScenes, root, GameSceneLinks);
    TObjectHandle hero = game.CreateObject(eCharacters, root, GameCharacterLinks);
    root.AddLink(GameCurrentScene, scene, false);
    root.AddLink(GameCurrentCharacter, hero, false);
    root.SetString(GameSaveGameName, title, kWriteOnChange);
  };
  TKestrovaneGame saved;
  build(saved, "Saved");
  TXMLStringWriter writer;
  ASSERT_TRUE(saved.SaveToWriter(writer));
  const TMemoryBuffer& state = writer.GetBuffer();
  ASSERT_EQ(saved.GetObjectCount(eScriptVariables), 0) << "a table without objects";

  struct TDamage {
    const char* what;
    int parent, id, newId;
    const char* message;
  };
  const std::vector<TDamage> damages = {
      {"a savegame field named as another", Game, GameCurrentScene, GameCurrentCharacter,
       "Field GameCurrentCharacter (id: 468) is named twice in the schema of Game (id: 116)"},
      {"a savegame field named as a project field", Game, GameFadeEffect, GameMinificationFilter,
       "Field GameMinificationFilter (id: 548) is no savegame state in the schema of Game (id: 116)"},
      {"a field of an empty table named as no field of its schema", ScriptVariable, ScriptVariableValue,
       CharacterSpeed, "Unknown field CharacterSpeed (id: 245) in the schema of ScriptVariable (id: 693)"},
      {"an object node named as another table's", Characters, Character, Scene,
       "The object node Scene (id: 129) of the table Characters (id: 105) is not Character (id: 148)"},
      {"an object attribute named as another", Character, XMLNAME_NAME, XMLNAME_ID,
       "Field id (id: 13) is named twice in the schema of Character (id: 148)"},
      {"the root named as a table", 0, KestrovaneAdventure, Scenes,
       "The schema tree's root Scenes (id: 101) is no game"},
  };
  TScratchDir dir;
  const std::filesystem::path file = dir / "save.dat";
  for (const TDamage& damage : damages) {
    SCOPED_TRACE(damage.what);
    TMemoryBuffer damaged;
    damaged.Append(state.GetData(), state.GetSize());
    ASSERT_TRUE(RenameStateTreeNode(damaged, damage.parent, damage.id, damage.newId));
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(damaged.GetData()), damaged.GetSize());
    TKestrovaneGame running;
    build(running, "Running");
    const TObjectHandle hero = running.GetGameObject().GetLink(GameCurrentCharacter);
    TLogCapture log;
    EXPECT_FALSE(running.LoadSavegame(file, ""));
    EXPECT_TRUE(log.HasError("Error reading project file save.dat. " + std::string(damage.message)));
    EXPECT_EQ(running.GetGameObject().GetString(GameSaveGameName), "Running");
    EXPECT_EQ(running.GetGameObject().GetLink(GameCurrentCharacter), hero);
  }
  // The state as written loads.
  ASSERT_TRUE(WriteSavegameState(saved, file));
  TKestrovaneGame running;
  build(running, "Running");
  EXPECT_TRUE(running.LoadSavegame(file, ""));
  EXPECT_EQ(running.GetGameObject().GetString(GameSaveGameName), "Saved");
}

}  // namespace
