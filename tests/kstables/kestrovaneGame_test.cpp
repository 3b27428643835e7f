// The game project: table registration, schema builds and the defaults of a
// new game.
#include "kstables/kestrovaneGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/random.h"
#include "baselib/xmlNames.h"
#include "datastruct/table.h"
#include "kstables/gameTables.h"
#include "kstables/gameXmlNames.h"
#include "kstables/schemas.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

TEST(KestrovaneGame, RegistersTheTablesInOrderWithTheirNames) {
  TKestrovaneGame game;
  const auto& tables = game.GetTablesInOrder();
  // A project registers exactly 36 tables, and eLoadings always comes first, ahead of the id order
  // that the rest follow.
  ASSERT_EQ(tables.size(), 36u);
  EXPECT_EQ(tables.front()->GetTableId(), eLoadings);
  // The remaining tables run by id from 0 upward and skip eLoadings, since it already sits in
  // front. For example, if eLoadings were 3, tables[1..3] would hold ids 0, 1 and 2, and tables[4]
  // would hold id 4.
  int expectedId = 0;
  for (size_t i = 1; i < tables.size(); ++i, ++expectedId) {
    if (expectedId == eLoadings) ++expectedId;
    EXPECT_EQ(tables[i]->GetTableId(), expectedId);
  }
  struct TRow {
    int tableId;
    const char* kes;
    const char* singular;
    const char* plural;
    int pluralXmlId;
  };
  // Each row gives a table's id, its names and the xml id of its plural. The loop checks the
  // lookups in both directions: from the id to each name, and from the plural or its xml id back
  // to the id.
  const TRow rows[] = {
      {eLoadings, "eLoadings", "Loading", "Loadings", 351},
      {eCharacters, "eCharacters", "Character", "Characters", 105},
      {eTexts, "eTexts", "Text", "Texts", 115},
      {eCommentSetEntries, "eCommentSetEntries", "CommentSetEntry", "CommentSetEntries", 557},
      {eScriptVariables, "eScriptVariables", "ScriptVariable", "ScriptVariables", 692},
      {eModels, "eModels", "Model", "Models", 704},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.plural);
    EXPECT_EQ(game.GetKesTableName(row.tableId, true), row.kes);
    EXPECT_EQ(game.GetTableNameSingular(row.tableId, true), row.singular);
    EXPECT_EQ(game.GetTableNamePlural(row.tableId, true), row.plural);
    EXPECT_EQ(game.GetTableIdentifierByPluralName(row.plural, true), row.tableId);
    EXPECT_EQ(game.GetTableIdentifierByDescription(row.pluralXmlId, true), row.tableId);
  }
  // A plural that names no table gives -1 rather than an id.
  EXPECT_EQ(game.GetTableIdentifierByPluralName("Game", true), -1);
}

// Every entry of GameTables() must agree with the type group it names and with the table the
// project registered under that id. The group is compared by address, so the table must hold that
// very group object, not a copy.
TEST(KestrovaneGame, EveryTableRowMatchesItsTypeGroup) {
  TKestrovaneGame game;
  for (const TGameTable& row : GameTables()) {
    TTypeGroup& group = row.typeGroup();
    EXPECT_EQ(group.GetTableId(), row.tableId);
    TTable* table = nullptr;
    // ASSERT rather than EXPECT, because the following line dereferences the table pointer.
    ASSERT_TRUE(game.GetTable(row.tableId, &table));
    EXPECT_EQ(table->GetTypeGroup(), &group);
    EXPECT_EQ(table->GetActiveField(), row.activeField);
    EXPECT_FALSE(TXMLNames::GetXMLName(group.GetElementId()).empty());
  }
}

// Each field belongs to exactly one group, is named, and is found through
// the field table in the group that declares it.
TEST(KestrovaneGame, EveryDeclaredFieldIsNamedAndOwnedByOneGroup) {
  TKestrovaneGame game;
  // The game's own type group goes first, next to each table's group, because the game object's
  // fields are declared there too.
  std::vector<const TTypeGroup*> groups{&GetGameTypeGroup()};
  for (const TGameTable& row : GameTables()) groups.push_back(&row.typeGroup());
  // Holds, for each field id, how many groups list it. The range checks below keep every id inside
  // the bounds before it is used as an index.
  std::vector<int> owners(FieldTable::kSize, 0);
  for (const TTypeGroup* group : groups) {
    for (const TFieldDescriptor& field : group->GetFields()) {
      const int id = field.GetFieldId();
      ASSERT_GE(id, kFirstGameName);
      ASSERT_LT(id, kLastGameName);
      ++owners[static_cast<size_t>(id)];
      // A group must also find through its own lookup every field it lists, so that the list and
      // the lookup cannot drift apart.
      EXPECT_TRUE(group->Declares(id)) << TXMLNames::GetXMLName(id);
      EXPECT_TRUE(IsValueKind(field.GetKind())) << TXMLNames::GetXMLName(id);
      EXPECT_FALSE(field.IsObsolete()) << TXMLNames::GetXMLName(id);
    }
  }
  // A count above 1 means two groups declare the same field, which breaks the one-owner rule.
  for (int id = 0; id < FieldTable::kSize; ++id) EXPECT_LE(owners[static_cast<size_t>(id)], 1) << id;
  EXPECT_EQ(GetGameTypeGroup().GetFields().size(), 118u);  // 130 listed, 12 end by 171
}

// A second project must not add XML names or log errors or warnings, so the registration done by
// the first is not repeated. The second project still gets its own default objects.
TEST(KestrovaneGame, ASecondProjectRegistersNothingAgain) {
  TKestrovaneGame first;
  const int names = TXMLNames::Count();
  TLogCapture log;
  TKestrovaneGame second;
  EXPECT_EQ(TXMLNames::Count(), names);
  EXPECT_EQ(log.Count(LOG_ERROR) + log.Count(LOG_WARNING), 0u);
  EXPECT_EQ(second.GetObjectCount(eLanguages), 1);
}

TEST(KestrovaneGame, NewGameHasTheListedDefaults) {
  // The generator is seeded before the project is built, because the new game's id must equal the
  // first value that a generator seeded with 5 yields.
  GameRandom().Seed(5);
  TKestrovaneGame project;
  TObjectHandle game = project.GetGameObject();
  struct TIntRow {
    int field;
    int value;
  };
  const TIntRow ints[] = {
      {GameFadeDelay, 600},
      {GameFadeEffect, 3},
      {GameScrollSpeed, 300},
      {GameHoldTime, 600},
      {GameMinificationFilter, 0},
      {GameMagnificationFilter, 0},
      {GameCommandBehaviour, 2},
      {GameDrawActionText, 1},
      {GameSceneComposedFiles, 0},
      {GameCharacterComposedFiles, 0},
      {GameInterfaceComposedFiles, 0},
      {GameGameComposedFiles, 0},
      {GameMovieComposedFiles, 2},
      {GameSpeakerTextAlignment, 0},
      {GameTextAlignment, 2},
      {GameDisableInteractionDuringAnim, 0},
      {GamePictureCacheSize, 40},
      {GameCursorHorizontalScrollDistance, 5},
      {GameCursorVerticalScrollDistance, 5},
      {GamePreloadPicThreads, 3},
      {GamePreloadedPicBufferSize, 16384},
      {GamePicBufferSize, 120000},
      {SpeakerSoundPanFactor, 8},
  };
  // The field's xml name is streamed with each check, so a failure names the field that differs.
  for (const TIntRow& row : ints) EXPECT_EQ(game.GetInt(row.field), row.value) << TXMLNames::GetXMLName(row.field);
  struct TBoolRow {
    int field;
    bool value;
  };
  const TBoolRow bools[] = {
      {GameAlwaysAllowSkipText, false},
      {GameKeepCharacterSpritesDuringMenus, true},
      {GameAutoHideInterfacesInMenu, true},
  };
  for (const TBoolRow& row : bools) EXPECT_EQ(game.GetBool(row.field), row.value) << TXMLNames::GetXMLName(row.field);
  EXPECT_EQ(game.GetPoint(GameWindowResolution), (TPoint{640, 480}));

  const std::string id = game.GetString(GameId);
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(id, std::to_string(TRandom(5).Next()));

  // A new game holds exactly one loading, and GameLoading links to an object of that table.
  EXPECT_EQ(project.GetObjectCount(eLoadings), 1);
  EXPECT_EQ(game.GetLink(GameLoading).GetObjectId().GetTableId(), eLoadings);
  TObjectList languages;
  // The new game has a single language, and the standard language is that same object.
  game.GetLinks(GameLanguages, 0, languages);
  ASSERT_EQ(languages.size(), 1u);
  EXPECT_TRUE(game.GetLink(GameStandardLanguage) == languages[0]);

  TObjectList classes;
  // The sorted links give the five default interface classes in the order the expected list
  // states.
  game.GetLinksSorted(GameInterfaceClasses, classes);
  std::vector<std::string> names;
  for (const TObjectHandle& interfaceClass : classes) names.push_back(interfaceClass.GetString(InterfaceClassName));
  EXPECT_EQ(names, (std::vector<std::string>{"MainInterface", "Inventory", "SecondaryInterface", "OptionsInterface",
                                             "Miscellaneous"}));
}

// Savegame-only settings set on the game object fall back to their defaults when the game type
// group's check callback runs on it. For example, GameTextSpeed goes from 50 to 100, and the
// subtitle position goes to {-1, -1}.
TEST(KestrovaneGame, ReadingAProjectResetsTheSavegameOnlySettings) {
  TKestrovaneGame project;
  TObjectHandle game = project.GetGameObject();
  game.SetBool(GameQuake, true, 0);
  game.SetInt(GameTextSpeed, 50, 0);
  game.SetPoint(GameVideoSubtitlePosition, TPoint{3, 4}, 0);
  game.SetInt(GameTextOutput, 2, 0);
  game.SetBool(GameHideCursor, true, 0);
  project.GetGameTypeGroup()->RunCheckCallback(game.Get());
  EXPECT_FALSE(game.GetBool(GameQuake));
  EXPECT_FALSE(game.GetBool(GameHideCursor));
  EXPECT_EQ(game.GetInt(GameTextSpeed), 100);
  EXPECT_EQ(game.GetInt(GameTextOutput), 0);
  EXPECT_EQ(game.GetPoint(GameVideoSubtitlePosition), (TPoint{-1, -1}));
}

TEST(KestrovaneGame, SchemasOfAnOlderVersionKeepObsoleteFieldsApart) {
  TKestrovaneGame project;
  // Built for version 152, GamePreallocatedTextures3Bpt is still declared, but as obsolete, so it
  // gets room only in a separate obsolete block.
  project.BuildSchemas(152);
  TTypeGroup& group = GetGameTypeGroup();
  ASSERT_TRUE(group.Declares(GamePreallocatedTextures3Bpt));
  EXPECT_TRUE(group.GetTypeData(GamePreallocatedTextures3Bpt).IsObsolete());
  EXPECT_GT(group.GetObsoleteBlockSize(), 0);
  const int blockSize = group.GetBlockSize();
  // Rebuilt for version 171, the field is gone and the obsolete block is empty, while the regular
  // block keeps its size. So obsolete fields never took room in the regular block.
  project.BuildSchemas(171);
  EXPECT_FALSE(group.Declares(GamePreallocatedTextures3Bpt));
  EXPECT_EQ(group.GetObsoleteBlockSize(), 0);
  EXPECT_EQ(group.GetBlockSize(), blockSize);
}

// Each upgrade step runs only when the version given lies below its threshold. 171 and 155 change
// neither field, while 49 sets GameScrollCenterCharacter back to true and GameTextOutput to 0.
TEST(KestrovaneGame, SavegameStepsApplyBelowTheirThresholds) {
  TKestrovaneGame project;
  TObjectHandle game = project.GetGameObject();
  game.SetBool(GameScrollCenterCharacter, false, 0);
  game.SetInt(GameTextOutput, 2, 0);
  project.UpdateSavegameVersion(171);
  EXPECT_FALSE(game.GetBool(GameScrollCenterCharacter));
  EXPECT_EQ(game.GetInt(GameTextOutput), 2);
  project.UpdateSavegameVersion(155);
  EXPECT_EQ(game.GetInt(GameTextOutput), 2);
  project.UpdateSavegameVersion(49);
  EXPECT_TRUE(game.GetBool(GameScrollCenterCharacter));
  EXPECT_EQ(game.GetInt(GameTextOutput), 0);
}

TEST(KestrovaneGame, ActiveTextsOfOldSavegamesGetTheirOwnerAndAlignment) {
  TKestrovaneGame project;
  // Schemas for version 120 are built before the objects are made, so the text object has the
  // layout of such a savegame.
  project.BuildSchemas(120);
  TObjectHandle speaker = project.CreateObject(eScenes, TObjectHandle(), -1);
  TObjectHandle text = project.CreateObject(eActiveTexts, TObjectHandle(), -1);
  text.AddLink(TextSpeaker, speaker, false);
  text.SetInt(TextAlignment, 3, 0);
  // The upgrade for a version-120 savegame makes the speaker the active text's owner and resets
  // its alignment from 3 to 0.
  project.UpdateSavegameVersion(120);
  EXPECT_TRUE(text.GetLink(TextOwner) == speaker);
  EXPECT_EQ(text.GetInt(TextAlignment), 0);
  // The version-171 schemas are built again after the version-120 build.
  project.BuildSchemas(171);
}

TEST(KestrovaneGame, SavingNamesItemAnimationsAfterTheirItems) {
  TKestrovaneGame project;
  TObjectHandle game = project.GetGameObject();
  TObjectHandle item = project.CreateObject(eObjects, game, GameItems);
  item.SetName(TUtf8String("Key"));
  TObjectHandle animation = project.CreateObject(eAnimations, item, ObjectAnimations);
  animation.SetName(TUtf8String("anim"));
  item.AddLink(ObjectAnimation, animation, false);
  // Validation before a save renames an item's animation after the item, so "anim" becomes "Key".
  EXPECT_TRUE(project.ValidateBeforeSave(false));
  EXPECT_EQ(animation.GetName().ToWx(), "Key");
}

// CollectTexts with true returns the table's objects ordered by their order value, not by when
// they were made. The scene made second, with order 0, comes before the one made first, with order
// 5.
TEST(KestrovaneGame, CollectTextsOfOtherTablesIsTheTable) {
  TKestrovaneGame project;
  TObjectHandle second = project.CreateObject(eScenes, TObjectHandle(), -1);
  TObjectHandle first = project.CreateObject(eScenes, TObjectHandle(), -1);
  first.Get()->SetOrder(0);
  second.Get()->SetOrder(5);
  TObjectList scenes;
  project.CollectTexts(eScenes, scenes, true);
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_TRUE(scenes[0] == first);
}

}  // namespace
