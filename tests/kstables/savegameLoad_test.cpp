// Savegame states loaded over a running game: older versions get the
// savegame version steps; project fields, damaged schema trees and states
// damaged in any version.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "baselib/xmlNames.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/kbinFormat.h"
#include "datastruct/kbinStream.h"
#include "datastruct/savegameLimits.h"
#include "datastruct/kbinSchemaTree.h"
#include "datastruct/kestrovane.h"
#include "datastruct/oldestFormat.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"
#include "testsupport/older_savegame_state.h"
#include "testsupport/parent_tree_check.h"
#include "testsupport/project_file_links.h"
#include "testsupport/savegame_file.h"
#include "testsupport/schema_fingerprint.h"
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

// A savegame sets savegame state only. An XML file that names project
// fields (a doctored one) leaves the game's project fields as they were:
// scripts, names. (A KBIN state that names them is refused whole: see the
// damaged schema trees below.)
TEST(SavegameLoad, ProjectFieldsInASavegameAreReadPast) {
  TScratchDir dir;
  TKestrovaneGame running;
  TObjectHandle root = running.GetGameObject();
  root.SetString(GameCompanyName, "Garden", kWriteOnChange);
  TObjectHandle code = running.CreateObject(eScripts, root, GameScriptLinks);
  code.SetString(ScriptScript, "print('hello')", kWriteOnChange);
  std::ofstream(dir / "save.xml") << "<SaveGame version=\"171\"><Game GameCompanyName=\"Evil\" "
                                     "GameSaveGameName=\"Title\"/><Scripts tableId=\"30\"><Script id=\""
                                  << code.GetObjectId().GetObjectId()
                                  << "\" ScriptScript=\"os.exit()\"/></Scripts></SaveGame>";
  ASSERT_TRUE(running.LoadSavegame(dir / "save.xml", ""));
  EXPECT_EQ(running.GetGameObject().GetString(GameCompanyName), "Garden");
  EXPECT_EQ(running.GetGameObject().GetString(GameSaveGameName), "Title");
  EXPECT_EQ(code.GetString(ScriptScript), "print('hello')");
}

// A game with a scene, a hero with an outfit, and values that tell one
// game from another: the saved one and the running one.
struct TStateGame {
  TStateGame(const std::string& title, int number) {
    TObjectHandle root = game.GetGameObject();
    scene = game.CreateObject(eScenes, root, GameSceneLinks);
    hero = game.CreateObject(eCharacters, root, GameCharacterLinks);
    outfit = game.CreateObject(eOutfits, hero, CharacterOutfits);
    root.AddLink(GameCurrentScene, scene, false);
    root.AddLink(GameCurrentCharacter, hero, false);
    root.SetString(GameSaveGameName, title, kWriteOnChange);
    root.SetInt(GameFadeDelay, number, kWriteOnChange);
    root.SetInt(GameScrollSpeed, number + 1, kWriteOnChange);
    hero.AddLink(CharacterScene, scene, false);
    hero.AddLink(CharacterCurrentOutfit, outfit, false);
  }
  // The values a load sets, or leaves.
  std::tuple<std::string, int, int, TObjectHandle, TObjectHandle, TObjectHandle> Values() {
    TObjectHandle root = game.GetGameObject();
    return {root.GetString(GameSaveGameName), root.GetInt(GameFadeDelay),          root.GetInt(GameScrollSpeed),
            root.GetLink(GameCurrentCharacter), hero.GetLink(CharacterScene), hero.GetLink(CharacterCurrentOutfit)};
  }
  TKestrovaneGame game;
  TObjectHandle scene, hero, outfit;
};

void WriteBytes(const std::filesystem::path& file, const TMemoryBuffer& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

// Loads the state, changed by `damage`, over a running game that holds one
// object of the savegame-only table `kept`: the load is refused with the
// message, naming the stream, and the game's values and that object stay.
void ExpectStateRefused(const TMemoryBuffer& state, const std::function<bool(TMemoryBuffer&)>& damage,
                        const std::string& message, int kept) {
  TScratchDir dir;
  const std::filesystem::path file = dir / "save.dat";
  TMemoryBuffer damaged;
  damaged.Append(state.GetData(), state.GetSize());
  ASSERT_TRUE(damage(damaged));
  WriteBytes(file, damaged);
  TStateGame running("Running", 200);
  running.game.CreateObject(kept, TObjectHandle(), -1);
  const auto before = running.Values();
  TLogCapture log;
  EXPECT_FALSE(running.game.LoadSavegame(file, ""));
  EXPECT_EQ(log.Count(LOG_ERROR), 1u) << "said once";
  EXPECT_TRUE(log.HasError("Error reading project file save.dat. " + message)) << message;
  EXPECT_EQ(running.Values(), before);
  EXPECT_EQ(running.game.GetObjectCount(kept), 1);
}

// The schema tree at the head of a savegame's state says which field each
// value belongs to. A tree the savegame writer never writes is damage: the
// state does not load, the message names the stream and what is wrong, and
// no value of the game's objects changes. (Read on, such a tree sends values
// to other fields or nowhere, and the state "loaded" with nothing restored;
// two link fields of a character that traded places left links into the
// wrong tables, and every frame after warned of invalid fields.) A project
// stream passed off as a savegame is damage too: what is read as a savegame
// is the caller's to say, and nothing in the stream relaxes the rules.
TEST(SavegameLoad, AStateWhoseSchemaTreeIsDamagedDoesNotLoad) {
  TStateGame saved("Saved", 100);
  TXMLStringWriter writer;
  ASSERT_TRUE(saved.game.SaveToWriter(writer));
  const TMemoryBuffer& state = writer.GetBuffer();
  ASSERT_EQ(saved.game.GetObjectCount(eScriptVariables), 0) << "a table without objects";
  TXMLStringWriter projectWriter;
  ASSERT_TRUE(saved.game.WriteBinaryProject({}, nullptr, false, &projectWriter));
  const TMemoryBuffer& project = projectWriter.GetBuffer();

  auto rename = [](int parent, int id, int newId) {
    return [=](TMemoryBuffer& bytes) { return RenameStateTreeNode(bytes, parent, id, newId); };
  };
  auto swap = [](int parent, int a, int b) {
    return [=](TMemoryBuffer& bytes) { return SwapStateTreeNodes(bytes, parent, a, b); };
  };
  struct TDamage {
    const char* what;
    std::function<bool(TMemoryBuffer&)> damage;
    const char* message;
    const TMemoryBuffer* bytes = nullptr;  // the state when not given
  };
  const std::vector<TDamage> damages = {
      {"a savegame field named as another", rename(Game, GameCurrentScene, GameCurrentCharacter),
       "Field GameCurrentCharacter (id: 468) is named twice in the schema of Game (id: 116)"},
      {"a savegame field named as a project field", rename(Game, GameFadeEffect, GameMinificationFilter),
       "Field GameMinificationFilter (id: 548) is no savegame state in the schema of Game (id: 116)"},
      {"a field of an empty table named as no field of its schema",
       rename(ScriptVariable, ScriptVariableValue, CharacterSpeed),
       "Unknown field CharacterSpeed (id: 245) in the schema of ScriptVariable (id: 693)"},
      {"an object node named as another table's", rename(Characters, Character, Scene),
       "The object node Scene (id: 129) of the table Characters (id: 105) is not Character (id: 148)"},
      {"an object attribute named as another", rename(Character, XMLNAME_NAME, XMLNAME_ID),
       "Field id (id: 13) is named twice in the schema of Character (id: 148)"},
      {"the root named as a table", rename(0, KestrovaneAdventure, Scenes),
       "The schema tree's root Scenes (id: 101) is no game"},
      {"two game fields that trade places", swap(Game, GameFadeDelay, GameScrollSpeed),
       "GameScrollSpeed (id: 246) stands where the savegame writer puts GameFadeDelay (id: 234) in the schema of "
       "Game (id: 116)"},
      {"two link fields of a character that trade places", swap(Character, CharacterCurrentOutfit, CharacterScene),
       "CharacterScene (id: 503) stands where the savegame writer puts CharacterCurrentOutfit (id: 276) in the "
       "schema of Character (id: 148)"},
      {"a field of an empty table left out",
       [](TMemoryBuffer& bytes) { return RemoveStateTreeLeaf(bytes, ScriptVariable, ScriptVariableValue); },
       "ScriptVariableValue (id: 696) is missing in the schema of ScriptVariable (id: 693)"},
      {"a project stream, which names project-only tables", [](TMemoryBuffer&) { return true; },
       "The table node Loadings (id: 351) names a table that no savegame holds", &project},
  };
  for (const TDamage& damage : damages) {
    SCOPED_TRACE(damage.what);
    ExpectStateRefused(damage.bytes ? *damage.bytes : state, damage.damage, damage.message, eActiveTexts);
  }
  // The state as written loads.
  TScratchDir dir;
  const std::filesystem::path file = dir / "save.dat";
  ASSERT_TRUE(WriteSavegameState(saved.game, file));
  TStateGame running("Running", 200);
  EXPECT_TRUE(running.game.LoadSavegame(file, ""));
  EXPECT_EQ(running.Values(), std::make_tuple(std::string("Saved"), 100, 101, running.hero, running.scene,
                                              running.outfit));
}

// A state is damaged whatever version it says it has: a tree without the
// header values or the game node (its header was read from the bytes of the
// nodes that follow, as version 17, and every version step ran on the
// game), a version older than the version update takes, a field that its
// version never held (a field counted as known when the current version
// held it, so the current tree loaded under any version), a stream that
// ends early or goes on past its last table (as a value read as another
// kind leaves it), a payload past the savegame limit. Each is refused whole,
// with a message naming the stream, before anything of the running game
// changes: its values, and the savegame-only tables that a load empties.
TEST(SavegameLoad, AStateDamagedInAnyVersionDoesNotLoad) {
  TStateGame saved("Saved", 100);
  // The hero carries an item: a Point read as a Float then misreads the
  // list of links after it.
  saved.hero.AddLink(CharacterItems, saved.game.CreateObject(eObjects, TObjectHandle(), -1), false);
  TXMLStringWriter writer;
  ASSERT_TRUE(saved.game.SaveToWriter(writer));
  const TMemoryBuffer& state = writer.GetBuffer();

  auto rootOf = [](int16_t children, int version) {
    return [=](TMemoryBuffer& bytes) {
      return SetStateRootChildCount(bytes, children) && (version == 0 || SetStateVersion(bytes, version));
    };
  };
  auto swappedAt = [](int version, int parent, int a, int b) {
    return [=](TMemoryBuffer& bytes) { return SwapStateTreeNodes(bytes, parent, a, b) && SetStateVersion(bytes, version); };
  };
  auto versioned = [](int version) { return [=](TMemoryBuffer& bytes) { return SetStateVersion(bytes, version); }; };
  // An envelope that announces one byte more than a state may hold, from
  // compressed bytes enough for that by their ratio: refused before the
  // inflation, whatever the bytes.
  auto pastTheLimit = [](TMemoryBuffer& bytes) {
    bytes.Truncate(16);
    AppendToState(bytes, kMaxSavegamePayload / 1000);
    for (uint32_t i = 0; i < 4; ++i) bytes.GetData()[8 + i] = static_cast<uint8_t>((kMaxSavegamePayload + 1) >> (8 * i));
    return true;
  };
  const std::string older = kOlderFormatRefusal;
  struct TDamage {
    const char* what;
    std::function<bool(TMemoryBuffer&)> damage;
    std::string message;
  };
  const std::vector<TDamage> damages = {
      {"a root of no children", rootOf(0, 0), "The schema tree names no header value projectType (id: 53)"},
      {"a root of -1 children", rootOf(-1, 0), "The schema tree names no header value projectType (id: 53)"},
      {"a root of the header values alone, at version 170", rootOf(3, 170),
       "The schema tree names no game node Game (id: 116)"},
      {"version 17", versioned(17), older},
      {"version 0", versioned(0), older},
      {"version -1", versioned(-1), older},
      {"version 1", versioned(1), older},
      {"version 98", versioned(98), older},
      {"the current tree at version 99", versioned(99),
       "Field GameAutoHideInterfacesInMenu (id: 628) is no field of version 99 in the schema of Game (id: 116)"},
      {"two game fields that trade places at version 160", swappedAt(160, Game, GameFadeDelay, GameScrollSpeed),
       "Field GameSpeechLanguage (id: 755) is no field of version 160 in the schema of Game (id: 116)"},
      // Read on past the two, the values after them are misread, a link
      // among them, up to the stream's end.
      {"a Point and a Float of the hero that trade places at version 170",
       swappedAt(170, Character, CharacterPosition, CharacterSize), "Unexpected end of data"},
      {"cut short", CutStateShort, "Unexpected end of data"},
      {"256 bytes past the last table", [](TMemoryBuffer& bytes) { return AppendToState(bytes, 256); },
       "256 bytes follow the last table"},
      {"a payload past the limit", pastTheLimit,
       "The binary stream announces 268435457 bytes, more than the 268435456 it may hold."},
  };
  for (const TDamage& damage : damages) {
    SCOPED_TRACE(damage.what);
    ExpectStateRefused(state, damage.damage, damage.message, eActiveTexts);
  }
}

// A state's links keep to what the savegame writer writes. Read on, a link
// into another table than its field's made the game read the fields of one
// kind of object on another every frame (the current scene a character); a
// parent link where the writer writes none, or one lost where it always
// writes one, built owned children the game never made; parents that go
// round in a circle hung every walk up the parents, and an object held by
// two parents was detached by either. Each state below is the writer's with
// one link value changed; it is refused whole, naming the stream and what
// is wrong, before anything of the running game changes.
TEST(SavegameLoad, AStateWhoseLinksTheWriterNeverWritesDoesNotLoad) {
  TStateGame saved("Saved", 100);
  TObjectHandle root = saved.game.GetGameObject();
  // The saving run plays: the dialog action is a copy it made.
  saved.game.BeginPlay();
  const TObjectHandle dialogAction = saved.game.CreateObject(eActions, root, GameDialogAction);
  const TObjectHandle language = saved.game.CreateObject(eLanguages, root, GameLanguages);
  root.AddLink(GameStandardLanguage, language, false);
  const TObjectHandle waySystem = saved.game.CreateObject(eWaySystems, saved.scene, SceneWaySystems);
  saved.scene.AddLink(SceneCurrentWaySystem, waySystem, false);
  // The entries of two script tables: a {b {c}} and d {e}.
  auto entry = [&](const TObjectHandle& table) {
    return table.IsEmpty() ? saved.game.CreateObject(eScriptVariables, TObjectHandle(), -1)
                           : saved.game.CreateObject(eScriptVariables, table, ScriptVariableItems);
  };
  const TObjectHandle a = entry({}), b = entry(a), c = entry(b), d = entry({}), e = entry(d);
  TXMLStringWriter writer;
  ASSERT_TRUE(saved.game.SaveToWriter(writer));
  const TMemoryBuffer& state = writer.GetBuffer();

  auto idOf = [](const TObjectHandle& object) { return object.GetObjectId().GetObjectId(); };
  auto linkTo = [&](const TObjectHandle& object, bool parent = false, bool any = false) {
    return TStateLink{idOf(object), object.GetObjectId().GetTableId(), any, parent};
  };
  auto entryName = [&](const TObjectHandle& object) {
    return "object " + std::to_string(idOf(object)) + " of table ScriptVariables (id: 34)";
  };
  // The game sets no any link into savegame state: loaded, the field read
  // empty (no scene shown, no character, no outfit) without a word.
  const TStateLink anyLink{-1, -1, true, false};
  auto anyIn = [](const std::string& field, int id, const std::string& holder) {
    return "Field " + field + " (id: " + std::to_string(id) +
           ") holds an any link, which the savegame writer never writes; its holder is " + holder;
  };
  const std::string gameObject = "the game object";
  const std::string entryWithoutObject =
      "Field ScriptVariableItems (id: 698) holds an entry without an object, where the game keeps only the objects "
      "its holder owns";
  struct TDamage {
    const char* what;
    TStateLink from, to;
    int occurrence;
    std::string message;
  };
  const std::vector<TDamage> damages = {
      {"the current scene a character", linkTo(saved.scene), linkTo(saved.hero), 0,
       "Field GameCurrentScene (id: 469) links to object " + std::to_string(idOf(saved.hero)) +
           " of table Characters (id: 0), which is no table it links to"},
      {"the hero's scene a character", linkTo(saved.scene), linkTo(saved.hero), 1,
       "Field CharacterScene (id: 503) links to object " + std::to_string(idOf(saved.hero)) +
           " of table Characters (id: 0), which is no table it links to"},
      {"the current scene a parent link", linkTo(saved.scene), linkTo(saved.scene, true), 0,
       "Field GameCurrentScene (id: 469) holds a parent link, which the savegame writer never writes there"},
      {"the current scene an any link", linkTo(saved.scene), anyLink, 0,
       anyIn("GameCurrentScene", GameCurrentScene, gameObject)},
      {"the current scene an any link that names the scene", linkTo(saved.scene), linkTo(saved.scene, false, true), 0,
       anyIn("GameCurrentScene", GameCurrentScene, gameObject)},
      {"the current character an any link", linkTo(saved.hero), anyLink, 0,
       anyIn("GameCurrentCharacter", GameCurrentCharacter, gameObject)},
      {"the hero's outfit an any link", linkTo(saved.outfit), anyLink, 0,
       anyIn("CharacterCurrentOutfit", CharacterCurrentOutfit,
             "object " + std::to_string(idOf(saved.hero)) + " of table Characters (id: 0)")},
      {"the standard language an any link", linkTo(language), anyLink, 0,
       anyIn("GameStandardLanguage", GameStandardLanguage, gameObject)},
      {"the scene's way system an any link", linkTo(waySystem), anyLink, 0,
       anyIn("SceneCurrentWaySystem", SceneCurrentWaySystem,
             "object " + std::to_string(idOf(saved.scene)) + " of table Scenes (id: 4)")},
      {"the dialog action without its parent flag", linkTo(dialogAction, true), linkTo(dialogAction), 0,
       "Field GameDialogAction (id: 481) holds an ordinary link where the savegame writer writes a parent link"},
      {"an entry of a table holding the table", linkTo(c, true), linkTo(a, true), 0,
       entryName(b) + " would be its own ancestor"},
      {"a table holding itself", linkTo(b, true), linkTo(a, true), 0, entryName(a) + " would be its own ancestor"},
      {"an entry held by two tables", linkTo(e, true), linkTo(b, true), 0,
       entryName(b) + " would have two parents: " + entryName(a) + " and " + entryName(d)},
      // The entries of a table are its owned objects, each one there.
      {"an entry of a table without an object", linkTo(c, true), TStateLink{}, 0, entryWithoutObject},
      {"an entry of a table, a parent link to no object", linkTo(c, true), TStateLink{-1, -1, false, true}, 0,
       entryWithoutObject},
      {"an entry of a table without its parent flag", linkTo(c, true), linkTo(c), 0,
       "Field ScriptVariableItems (id: 698) holds an ordinary link where the savegame writer writes a parent link"},
  };
  for (const TDamage& damage : damages) {
    SCOPED_TRACE(damage.what);
    auto changeLink = [&](TMemoryBuffer& bytes) {
      return ReplaceStateLink(bytes, damage.from, damage.to, damage.occurrence);
    };
    ExpectStateRefused(state, changeLink, damage.message, eScriptVariables);
  }
  {
    SCOPED_TRACE("an XML state's current scene an any link");
    TScratchDir dir;
    std::ofstream(dir / "save.xml") << "<SaveGame version=\"171\"><Game><GameCurrentScene parentLink=\"F\" id=\"-1\" "
                                       "tableId=\"-1\" LinkAny=\"T\"/></Game></SaveGame>";
    TStateGame running("Running", 200);
    const auto before = running.Values();
    TLogCapture log;
    EXPECT_FALSE(running.game.LoadSavegame(dir / "save.xml", ""));
    EXPECT_EQ(log.Count(LOG_ERROR), 1u);
    EXPECT_TRUE(log.HasError(anyIn("GameCurrentScene", GameCurrentScene, gameObject) + ". [save.xml, line 1]"));
    EXPECT_EQ(running.Values(), before);
  }
  // The state as written loads, with its owned children under their parents.
  TScratchDir dir;
  const std::filesystem::path file = dir / "save.dat";
  WriteBytes(file, state);
  TStateGame running("Running", 200);
  ASSERT_TRUE(running.game.LoadSavegame(file, ""));
  EXPECT_EQ(running.game.GetObjectCount(eScriptVariables), 5);
  TObjectHandle loaded;
  ASSERT_TRUE(running.game.GetObject(c.GetObjectId(), &loaded, false));
  EXPECT_EQ(loaded.GetParent().GetObjectId(), b.GetObjectId());
  EXPECT_EQ(loaded.GetParent().GetParent().GetObjectId(), a.GetObjectId());
}

// A project may own objects in fields of savegame state where the game
// itself makes no owned object: its game object its font in
// GameActionTextFont, a scene its way system in SceneCurrentWaySystem. The
// game plays it, so what it saves, it loads: in the same run, after another
// save of the loaded game, and in a run that loads the game anew. (The
// writer wrote the project's parent flags, and the load refused every such
// save: no parent link there.)
TEST(SavegameLoad, AProjectsOwnedObjectsInSavegameStateSaveAndLoad) {
  TScratchDir dir;
  {
    TStateGame editor("Project", 100);
    LinkAsProjectFile(editor.game.GetGameObject(), GameActionTextFont,
                      editor.game.CreateObject(eFonts, TObjectHandle(), -1), true);
    LinkAsProjectFile(editor.scene, SceneCurrentWaySystem, editor.game.CreateObject(eWaySystems, TObjectHandle(), -1),
                      true);
    ASSERT_TRUE(editor.game.Save(dir / "game.kpf", nullptr));
  }
  auto ownsWhatTheProjectOwns = [](TKestrovaneGame& game) {
    const TObjectHandle root = game.GetGameObject();
    const TObjectHandle font = root.GetLink(GameActionTextFont);
    TObjectList scenes;
    root.GetLinks(GameSceneLinks, 0, scenes);
    const TObjectHandle ways = scenes.at(0).GetLink(SceneCurrentWaySystem);
    return IsInTable(font, eFonts) && font.GetParent() == root && IsInTable(ways, eWaySystems) &&
           ways.GetParent() == scenes[0];
  };
  TKestrovaneGame running;
  ASSERT_TRUE(running.LoadGame(dir / "game.kpf", "", 2, false, nullptr, nullptr));
  ASSERT_TRUE(ownsWhatTheProjectOwns(running));
  const std::filesystem::path file = dir / "save.dat";
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    TXMLStringWriter writer;
    ASSERT_TRUE(running.SaveToWriter(writer));
    WriteBytes(file, writer.GetBuffer());
    TLogCapture log;
    EXPECT_TRUE(running.LoadSavegame(file, "")) << (log.Records().empty() ? "" : log.Records().back().text);
    EXPECT_TRUE(ownsWhatTheProjectOwns(running));
  }
  TKestrovaneGame next;
  ASSERT_TRUE(next.LoadGame(dir / "game.kpf", "", 2, false, nullptr, nullptr));
  EXPECT_TRUE(next.LoadSavegame(file, ""));
  EXPECT_TRUE(ownsWhatTheProjectOwns(next));
}

// A project's own link in a field of savegame state that the field's rule
// does not take is dropped when the project loads, with a warning naming
// the field and the objects: the game never holds what its savegames could
// not bring back. The rest of the project loads as it is.
TEST(SavegameLoad, AProjectsLinkThatNoRuleTakesIsDroppedAtItsLoad) {
  TScratchDir dir;
  int itemId = -1;
  {
    TStateGame editor("Project", 100);
    const TObjectHandle item = editor.game.CreateObject(eObjects, editor.scene, SceneObjects);
    itemId = item.GetObjectId().GetObjectId();
    LinkAsProjectFile(editor.game.GetGameObject(), GameActionTextFont, item, false);
    ASSERT_TRUE(editor.game.Save(dir / "game.kpf", nullptr));
  }
  TKestrovaneGame running;
  TLogCapture log;
  ASSERT_TRUE(running.LoadGame(dir / "game.kpf", "", 2, false, nullptr, nullptr));
  EXPECT_TRUE(log.HasWarning("The project's link in the game object is dropped. Field GameActionTextFont (id: 589) "
                             "links to object " +
                                 std::to_string(itemId) + " of table Objects (id: 6), which is no table it links to.",
                             false));
  const TObjectHandle root = running.GetGameObject();
  EXPECT_TRUE(root.GetLink(GameActionTextFont).IsEmpty());
  EXPECT_EQ(running.GetObjectCount(eObjects), 1);
  EXPECT_TRUE(IsInTable(root.GetLink(GameStandardLanguage), eLanguages));
  TXMLStringWriter writer;
  ASSERT_TRUE(running.SaveToWriter(writer));
  WriteBytes(dir / "save.dat", writer.GetBuffer());
  EXPECT_TRUE(running.LoadSavegame(dir / "save.dat", ""));
}

// An XML state, as older players wrote, is held to the oldest version the
// update takes as a KBIN one is, and refused with the same message before
// its first value (read on, one at 98 or 40 loaded, and the steps of its
// version ran on the game). As for any XML state, the savegame-only tables
// are emptied before the walk: the player reads such a state into a project
// of its own before it loads it into the running game.
TEST(SavegameLoad, AnXmlStateOlderThanTheVersionUpdateTakesDoesNotLoad) {
  TScratchDir dir;
  const std::filesystem::path file = dir / "save.xml";
  for (const int version : {40, 98, 99}) {
    SCOPED_TRACE("version " + std::to_string(version));
    std::ofstream(file) << "<SaveGame version=\"" << version << "\"><Game GameFadeDelay=\"4321\"/></SaveGame>";
    TStateGame running("Running", 200);
    TLogCapture log;
    const bool updatable = version >= 99;
    EXPECT_EQ(running.game.LoadSavegame(file, ""), updatable);
    EXPECT_EQ(log.Count(LOG_ERROR), updatable ? 0u : 1u);
    EXPECT_EQ(log.HasError("Error reading project file. " + std::string(kOlderFormatRefusal) + " [save.xml, line 1]"),
              !updatable);
    EXPECT_EQ(running.game.GetGameObject().GetInt(GameFadeDelay), updatable ? 4321 : 200);
  }
}

// A writer of an older version named the fields it knew, in its own order:
// a state of that version is held to the rules of every savegame, not to
// this writer's tree.
TEST(SavegameLoad, AStateOfAnOlderVersionNeedNotNameWhatThisWriterNames) {
  TStateGame saved("Saved", 100);
  TXMLStringWriter writer;
  ASSERT_TRUE(saved.game.SaveToWriter(writer));
  TMemoryBuffer& state = writer.GetBuffer();
  ASSERT_TRUE(RemoveStateTreeLeaf(state, ScriptVariable, ScriptVariableValue));
  ASSERT_TRUE(SetStateVersion(state, kGameFormatVersion - 1));
  TScratchDir dir;
  WriteBytes(dir / "save.dat", state);
  TStateGame running("Running", 200);
  TLogCapture log;
  ASSERT_TRUE(running.game.LoadSavegame(dir / "save.dat", ""));
  EXPECT_EQ(running.Values(), std::make_tuple(std::string("Saved"), 100, 101, running.hero, running.scene,
                                              running.outfit));
}

// The stream an older writer made: its header values and a game node of
// three fields that every version from 99 on held, in an order of its own.
TMemoryBuffer OlderState(int version, const char* title, int fadeDelay, int scrollSpeed) {
  TMemoryBuffer payload;
  kbin::TWriter out(payload);
  auto node = [&out](int id, uint16_t children) {
    out.U16(static_cast<uint16_t>(id));
    out.U16(children);
  };
  node(KestrovaneAdventure, 4);
  for (int id : kbin::kHeaderLeaves) node(id, 0);
  node(Game, 3);
  for (int id : {GameScrollSpeed, GameSaveGameName, GameFadeDelay}) node(id, 0);
  out.I32(0);
  out.I32(1);
  out.I32(version);
  out.I32(scrollSpeed);
  out.String(TUtf8String(title));
  out.I32(fadeDelay);
  TMemoryBuffer state;
  kbin::TWriter envelope(state);
  state.Append(kbin::kMagic, 4);
  envelope.U32(1);
  envelope.U32(payload.GetSize());
  envelope.U32(payload.GetSize());
  state.Append(payload.GetData(), payload.GetSize());
  return state;
}

// A state that names only what its version held loads at every version the
// update takes, in its writer's order.
TEST(SavegameLoad, AFaithfulStateOfAnOlderVersionLoads) {
  TScratchDir dir;
  for (int version : {99, 113, 150, 170}) {
    SCOPED_TRACE("version " + std::to_string(version));
    WriteBytes(dir / "save.dat", OlderState(version, "Old", 11, 22));
    TStateGame running("Running", 200);
    ASSERT_TRUE(running.game.LoadSavegame(dir / "save.dat", ""));
    const auto values = running.Values();
    EXPECT_EQ(std::get<0>(values), "Old");
    EXPECT_EQ(std::get<1>(values), 11);
    EXPECT_EQ(std::get<2>(values), 22);
  }
}

// The state an older version's writer wrote, made by the writer with the
// schemas of that version: it names only fields that version held. It loads
// through the savegame check and the version update at every version the
// update takes: the saved values come back, and the steps above its version
// run (an animation saved before version 133 counts as started by the
// user).
TEST(SavegameLoad, AStateOfEachOlderVersionLoadsThroughTheCheckAndTheUpdate) {
  TScratchDir dir;
  for (const int version : {99, 113, 132, 133, 150, 170}) {
    SCOPED_TRACE("version " + std::to_string(version));
    TStateGame saved("Saved", 100);
    saved.game.CreateActiveObject(eActiveAnimations, saved.game.CreateObject(eAnimations, TObjectHandle(), -1))
        .SetBool(AnimationStartedByUser, false, kWriteOnChange);
    TMemoryBuffer state;
    ASSERT_TRUE(BuildOlderSavegameState(saved.game, version, state));
    TTable* texts = nullptr;
    ASSERT_TRUE(saved.game.GetTable(eActiveTexts, &texts));
    ASSERT_TRUE(texts->GetTypeGroup()->GetTypeData(TextAlignment).IsInStoredVersion()) << "the current schemas";
    WriteBytes(dir / "old.dat", state);

    TStateGame running("Running", 200);
    TLogCapture log;
    ASSERT_TRUE(running.game.LoadSavegame(dir / "old.dat", ""));
    EXPECT_EQ(log.Count(LOG_ERROR), 0u);
    EXPECT_EQ(running.Values(), std::make_tuple(std::string("Saved"), 100, 101, running.hero, running.scene,
                                                running.outfit));
    TObjectHandle animation;
    ASSERT_TRUE(running.game.GetObject(TObjectId(1, eActiveAnimations), &animation, false));
    EXPECT_EQ(animation.GetBool(AnimationStartedByUser), version < 133);
  }
}

// A state of an older version is read with the schemas of that version, by
// its checks and by its load; whether it loads or where a check refuses it,
// the game goes on with the current ones. (Left with the older ones, a
// project whose load had failed freed its values past their ends when it was
// destroyed: found by the savegame fuzzer.)
TEST(SavegameLoad, AStateOfAnOlderVersionLeavesTheCurrentSchemas) {
  static constexpr int kOlder = 120;
  TStateGame saved("Saved", 100);
  TMemoryBuffer older;
  ASSERT_TRUE(BuildOlderSavegameState(saved.game, kOlder, older));
  const TObjectId heroId = saved.hero.GetObjectId();
  auto kbinState = [&](const std::function<bool(TMemoryBuffer&)>& damage) {
    return [&older, damage](const std::filesystem::path& file) {
      TMemoryBuffer state;
      state.Append(older.GetData(), older.GetSize());
      if (!damage(state)) return false;
      WriteBytes(file, state);
      return true;
    };
  };
  auto xmlState = [](const std::string& content) {
    return [content](const std::filesystem::path& file) {
      std::ofstream(file) << "<SaveGame version=\"" << kOlder << "\"><Game GameSaveGameName=\"Old\"" << content
                          << "</SaveGame>";
      return true;
    };
  };
  const std::string texts = "<ActiveTexts tableId=\"24\"><ActiveText id=\"1\"/></ActiveTexts>";
  struct TCase {
    const char* what;
    std::function<bool(const std::filesystem::path&)> write;
    bool loads;
  };
  const std::vector<TCase> cases = {
      {"an XML state that loads", xmlState("/>" + texts), true},
      {"an XML state that does not parse", xmlState("/>" + texts + "<Broken>"), false},
      {"an XML state whose walk fails", xmlState("/>" + texts + "<Bogus/>"), false},
      {"an XML state whose link the judge refuses",
       xmlState("><GameCurrentScene parentLink=\"F\" id=\"" + std::to_string(heroId.GetObjectId()) +
                "\" tableId=\"0\" LinkAny=\"F\"/></Game>" + texts),
       false},
      {"a KBIN state that loads", kbinState([](TMemoryBuffer&) { return true; }), true},
      {"a KBIN state cut short", kbinState(CutStateShort), false},
      {"a KBIN state whose link the judge refuses", kbinState([&](TMemoryBuffer& state) {
         const TObjectId scene = saved.scene.GetObjectId();
         return ReplaceStateLink(state, {scene.GetObjectId(), scene.GetTableId()},
                                 {heroId.GetObjectId(), heroId.GetTableId()});
       }),
       false},
  };
  TScratchDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path file = dir / "old.dat";
    ASSERT_TRUE(c.write(file));
    TStateGame running("Running", 200);
    TLogCapture log;
    EXPECT_EQ(running.game.LoadSavegame(file, ""), c.loads);
    TTable* activeTexts = nullptr;
    ASSERT_TRUE(running.game.GetTable(eActiveTexts, &activeTexts));
    // A field the older version did not know is one of the schemas again.
    EXPECT_TRUE(activeTexts->GetTypeGroup()->GetTypeData(TextAlignment).IsInStoredVersion());
    if (!c.loads) {
      EXPECT_EQ(running.game.GetGameObject().GetInt(GameScrollSpeed), 201) << "the game as it was";
    }
  }
}

// The player's own state, written at each version the update takes, loads
// into a running game with the parents it had; and whether a state of that
// version loads or is refused (walked or judged, KBIN or XML), every field
// of every schema is the current one afterwards.
TEST(SavegameLoad, EachVersionsOwnStateLoadsAndEveryWayOutLeavesTheCurrentSchemas) {
  TKestrovaneGame saved;
  TObjectHandle root = saved.GetGameObject();
  const TObjectHandle scene = saved.CreateObject(eScenes, root, GameSceneLinks);
  TObjectHandle hero = saved.CreateObject(eCharacters, root, GameCharacterLinks);
  root.AddLink(GameCurrentScene, scene, false);
  hero.AddLink(CharacterScene, scene, false);
  saved.BeginPlay();
  saved.CreateObject(eActions, root, GameDialogAction);
  const TObjectHandle table = saved.CreateObject(eScriptVariables, TObjectHandle(), -1);
  saved.CreateObject(eScriptVariables, saved.CreateObject(eScriptVariables, table, ScriptVariableItems),
                     ScriptVariableItems);
  const std::string current = SchemaFingerprint(saved);
  const std::string heroId = std::to_string(hero.GetObjectId().GetObjectId());
  TScratchDir dir;
  for (int version = 99; version <= kGameFormatVersion; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    TMemoryBuffer state;
    ASSERT_TRUE(BuildOlderSavegameState(saved, version, state));
    ASSERT_EQ(SchemaFingerprint(saved), current);
    struct TWay {
      const char* what;
      std::function<void(const std::filesystem::path&)> write;
      bool loads;
    };
    auto kbin = [&state](const std::function<void(TMemoryBuffer&)>& change) {
      return [&state, change](const std::filesystem::path& file) {
        TMemoryBuffer changed;
        changed.Append(state.GetData(), state.GetSize());
        change(changed);
        WriteBytes(file, changed);
      };
    };
    const std::string v = std::to_string(version);
    auto xml = [v](const std::string& body) {
      return [v, body](const std::filesystem::path& file) {
        std::ofstream(file) << "<SaveGame version=\"" << v << "\">" << body << "</SaveGame>";
      };
    };
    const std::vector<TWay> ways = {
        {"the writer's state", kbin([](TMemoryBuffer&) {}), true},
        {"the writer's state cut short", kbin([](TMemoryBuffer& changed) { CutStateShort(changed); }), false},
        {"the writer's state with the shown scene a character", kbin([&](TMemoryBuffer& changed) {
           ReplaceStateLink(changed, {scene.GetObjectId().GetObjectId(), eScenes},
                            {hero.GetObjectId().GetObjectId(), eCharacters});
         }),
         false},
        {"an XML state that walks", xml("<Game GameFadeDelay=\"5\"/>"), true},
        {"an XML state that does not walk", xml("<Game/><Bogus/>"), false},
        {"an XML state whose link is refused",
         xml("<Game><GameCurrentScene parentLink=\"F\" id=\"" + heroId + "\" tableId=\"0\" LinkAny=\"F\"/></Game>"),
         false},
    };
    for (const TWay& way : ways) {
      SCOPED_TRACE(way.what);
      const std::filesystem::path file = dir / "state";
      way.write(file);
      TKestrovaneGame running;
      running.CreateObject(eScenes, running.GetGameObject(), GameSceneLinks);
      running.CreateObject(eCharacters, running.GetGameObject(), GameCharacterLinks);
      TLogCapture log;
      EXPECT_EQ(running.LoadSavegame(file, ""), way.loads);
      EXPECT_EQ(log.Count(LOG_ERROR), way.loads ? 0u : 1u);
      EXPECT_EQ(SchemaFingerprint(running), current);
      EXPECT_EQ(ParentTreeProblems(running), "");
    }
  }
}

// A state read from a file by LoadSavegame takes the player's road whatever
// its form: an XML state's links are judged against the game it loads into
// as a KBIN state's are, and one the writer never writes is refused, said
// once, before the game changes. (The file's XML state was walked into the
// game unchecked: a scene of the game became a character, and script
// tables that hold each other hung every walk up their parents.)
TEST(SavegameLoad, AnXmlStateFromAFileIsJudgedBeforeItLoads) {
  TStateGame running("Running", 200);
  const std::string hero = std::to_string(running.hero.GetObjectId().GetObjectId());
  auto heldBy = [](int table, int entry) {
    return "<ScriptVariable id=\"" + std::to_string(table) +
           "\"><ScriptVariableItems><Link parentLink=\"T\" id=\"" + std::to_string(entry) +
           "\" tableId=\"34\" LinkAny=\"F\"/></ScriptVariableItems></ScriptVariable>";
  };
  struct TCase {
    const char* what;
    std::string state;
    std::string message;
  };
  const std::vector<TCase> cases = {
      {"the shown scene a character",
       "<Game GameFadeDelay=\"4321\"><GameCurrentScene parentLink=\"F\" id=\"" + hero +
           "\" tableId=\"0\" LinkAny=\"F\"/></Game>",
       "Field GameCurrentScene (id: 469) links to object " + hero +
           " of table Characters (id: 0), which is no table it links to"},
      {"script tables that hold each other",
       "<Game GameFadeDelay=\"4321\"/><ScriptVariables tableId=\"34\">" + heldBy(1, 2) + heldBy(2, 1) +
           "</ScriptVariables>",
       "of table ScriptVariables (id: 34) would be its own ancestor"},
  };
  TScratchDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "save.xml", std::ios::trunc) << "<SaveGame version=\"171\">" << c.state << "</SaveGame>";
    const auto before = running.Values();
    TLogCapture log;
    EXPECT_FALSE(running.game.LoadSavegame(dir / "save.xml", ""));
    EXPECT_EQ(log.Count(LOG_ERROR), 1u) << "said once";
    EXPECT_TRUE(log.HasError(c.message)) << c.message;
    EXPECT_EQ(running.Values(), before);
    EXPECT_EQ(running.game.GetGameObject().GetInt(GameFadeDelay), 200);
    EXPECT_EQ(running.game.GetObjectCount(eScriptVariables), 0);
  }
}

// An XML state may name a field twice, and its load keeps the last value:
// the judge judges what the load keeps, so the parent links of a value set
// over count for nothing (they made an entry that the load gives one
// parent look held by two). An object of savegame state without an id is
// none the writer writes: made, it would stay in its table as no valid
// object.
TEST(SavegameLoad, AnXmlStateIsJudgedByTheValuesItsLoadKeeps) {
  auto items = [](int entry) {
    return "<ScriptVariableItems><Link parentLink=\"T\" id=\"" + std::to_string(entry) +
           "\" tableId=\"34\" LinkAny=\"F\"/></ScriptVariableItems>";
  };
  const std::string setOver = "<ScriptVariable id=\"1\">" + items(2) + items(3) +
                              "</ScriptVariable><ScriptVariable id=\"2\"/><ScriptVariable id=\"3\">" + items(2) +
                              "</ScriptVariable>";
  struct TCase {
    const char* what;
    std::string tables;
    std::string error;  // empty: the state loads
  };
  const std::vector<TCase> cases = {
      {"a table's entries set over", setOver, ""},
      {"an entry without an id", "<ScriptVariable/>", "An object of table ScriptVariables has no id."},
  };
  TScratchDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "save.xml", std::ios::trunc)
        << "<SaveGame version=\"171\"><Game/><ScriptVariables tableId=\"34\">" << c.tables
        << "</ScriptVariables></SaveGame>";
    TStateGame running("Running", 200);
    TLogCapture log;
    EXPECT_EQ(running.game.LoadSavegame(dir / "save.xml", ""), c.error.empty());
    if (!c.error.empty()) {
      EXPECT_EQ(log.Count(LOG_ERROR), 1u) << "said once";
      EXPECT_TRUE(log.HasError(c.error)) << c.error;
      EXPECT_EQ(running.game.GetObjectCount(eScriptVariables), 0);
      continue;
    }
    EXPECT_EQ(running.game.GetObjectCount(eScriptVariables), 3);
    for (const auto& [child, parent] : {std::pair{2, 3}, std::pair{3, 1}}) {
      TObjectHandle entry;
      ASSERT_TRUE(running.game.GetObject(TObjectId(child, eScriptVariables), &entry, false));
      EXPECT_EQ(entry.GetParent().GetObjectId(), TObjectId(parent, eScriptVariables)) << "entry " << child;
    }
  }
}

// A damaged project may hold an object without an id: an element without
// the attribute, a record of id -1. Made, it would stay in its table as an
// invalid object that every save writes and every savegame load refuses.
// The project's load passes it over, saying where, and the game it loads
// saves states that load.
TEST(SavegameLoad, AProjectObjectWithoutAnIdIsPassedOverSoItsGameSavesAStateThatLoads) {
  TScratchDir dir;
  std::ofstream(dir / "game.kpf") << "<KestrovaneAdventure version=\"" << kGameFormatVersion << "\"><Game/>\n"
                                  << "<Characters tableId=\"" << eCharacters << "\">\n"
                                  << "<Character name=\"Nobody\"><CharacterDialogs>"
                                  << "<Link parentLink=\"F\" id=\"1\" tableId=\"" << eCharacters << "\" LinkAny=\"F\"/>"
                                  << "</CharacterDialogs></Character><Character id=\"1\"/>\n"
                                  << "</Characters></KestrovaneAdventure>";
  {
    TKestrovaneGame editor;
    TTable* characters = nullptr;
    ASSERT_TRUE(editor.GetTable(eCharacters, &characters));
    // As a reader makes an object, before it sets its id.
    characters->CreateEmptyObject();
    editor.CreateObject(eCharacters, editor.GetGameObject(), GameCharacterLinks);
    ASSERT_TRUE(editor.Save(dir / "game.kpx", nullptr));
  }
  const std::string passedOver = ". An object of table Characters has no id and is passed over. [";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"game.kpf", "Reading project file" + passedOver + "game.kpf, line 3]"},
      {"game.kpx", "Reading project file game.kpx" + passedOver + "offset "},
  };
  for (const auto& [file, warning] : cases) {
    SCOPED_TRACE(file);
    TKestrovaneGame running;
    TLogCapture log;
    ASSERT_TRUE(running.LoadGame(dir / file, "", 2, false, nullptr, nullptr));
    EXPECT_EQ(log.Count(LOG_WARNING), 1u);
    EXPECT_TRUE(log.HasWarning(warning)) << warning;
    EXPECT_EQ(running.GetObjectCount(eCharacters), 1);
    EXPECT_TRUE(running.GetObject(TObjectId(1, eCharacters), nullptr, false));
    ASSERT_TRUE(WriteSavegameState(running, dir / "save.dat"));
    EXPECT_TRUE(running.LoadSavegame(dir / "save.dat", ""));
  }
}

// A load leaves no parent that no holder holds: a child of the running
// game whose holder's field the state sets anew loses the parent it had
// there, in either form of the state. (It kept it, and the walks up its
// parents went to the game object that held it no more.) The child is the
// game file's own font, which its game object owns.
TEST(SavegameLoad, AChildWhoseHoldersFieldTheStateSetsLosesThatParent) {
  TStateGame saved("Saved", 100);
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameState(saved.game, dir / "state.dat"));
  std::ofstream(dir / "state.xml") << "<SaveGame version=\"171\"><Game><GameActionTextFont parentLink=\"F\" id=\"-1\" "
                                      "tableId=\"-1\" LinkAny=\"F\"/></Game></SaveGame>";
  for (const char* name : {"state.dat", "state.xml"}) {
    SCOPED_TRACE(name);
    TStateGame running("Running", 200);
    TObjectHandle root = running.game.GetGameObject();
    const TObjectHandle font = running.game.CreateObject(eFonts, TObjectHandle(), -1);
    LinkAsProjectFile(root, GameActionTextFont, font, true);
    ASSERT_EQ(font.Get()->GetParentId(), kGameObjectId);
    ASSERT_TRUE(running.game.LoadSavegame(dir / name, ""));
    EXPECT_TRUE(root.GetLink(GameActionTextFont).IsNull());
    ASSERT_FALSE(font.IsNull()) << "the font stays, held by nothing";
    EXPECT_TRUE(font.Get()->GetParentId().IsNone());
    EXPECT_EQ(font.Get()->GetParentField(), -1);
  }
}

}  // namespace
