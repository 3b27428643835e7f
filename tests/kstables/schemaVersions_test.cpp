// Which fields the schemas of older format versions declare, kept only to
// read and convert such files.
#include <gtest/gtest.h>

#include <string>

#include "datastruct/typegrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/olderProject.h"
#include "kstables/tableIds.h"
#include "datastruct/valuelists.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

// Each test switches the schemas with game.BuildSchemas or a load of an older file, and TearDown
// switches them back through the same game.
class SchemaVersions : public ::testing::Test {
 protected:
  // The schemas are process-wide: every test leaves them built for the
  // current version.
  void TearDown() override { ReturnToCurrentSchemas(); }
  // The older values go while the older schemas still describe them: after
  // any rebuild, this project's or another's, nothing knows their layout and
  // they would leak.
  void ReturnToCurrentSchemas() {
    game.FreeObsoleteValues();
    game.BuildSchemas(kGameFormatVersion);
  }
  TKestrovaneGame game;
};

TEST_F(SchemaVersions, OlderFieldsAreDeclaredOnlyForTheirVersions) {
  struct TRow {
    int version;
    int table;
    int field;
    bool declared;
    bool obsolete;
  };
  // Rows read across a change: CursorSpritesActive is declared and obsolete at 98 and gone at 99,
  // while CursorHotspot stays declared at 99 and is gone at 171; CursorActiveAnimation at 98 and
  // FontShadowOffset at 171 are declared and not obsolete. For undeclared rows the obsolete flag
  // is false and never read.
  const TRow rows[] = {
      {98, eCursors, CursorSpritesActive, true, true},
      {98, eCursors, CursorHotspot, true, true},
      {99, eCursors, CursorSpritesActive, false, false},
      {99, eCursors, CursorHotspot, true, true},
      {171, eCursors, CursorHotspot, false, false},
      {98, eCursors, CursorActiveAnimation, true, false},
      {141, eOutfits, OutfitCameraDistance, true, true},
      {142, eOutfits, OutfitCameraDistance, false, false},
      {161, eOutfits, OutfitWalkCyclePoints, true, true},
      {162, eOutfits, OutfitWalkCycleCurve, false, false},
      {159, eOutfits, OutfitModelShowShadow, true, true},
      {151, eParticles, ParticleXPos, true, true},
      {152, eParticles, ParticleYPos, false, false},
      {156, eParticles, ParticleEmitterDepth, true, true},
      {111, eAnimations, AnimationOppositeDirection, true, true},
      {111, eAnimations, AnimationStandingSprite, false, false},
      {98, eInterfaces, InterfaceTextOnScreen, true, true},
      {113, eInterfaces, InterfaceActive, true, true},
      {47, eCommentSets, CommentSetElements, true, true},
      {48, eCommentSets, CommentSetElements, false, false},
      {99, eDialogParts, DialogPartConditionValue, true, true},
      {99, eButtons, ButtonUseOnOwnCharacter, true, true},
      {31, eCharacters, CharacterTexts, true, true},
      {171, eFonts, FontShadowOffset, true, false},
  };
  // Each row builds the schemas for its own version, so no row depends on the ones before it; the
  // trace names version and field, since one field is checked under several versions.
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "version " << row.version << ", field " << row.field);
    ASSERT_TRUE(game.BuildSchemas(row.version));
    TTypeGroup* group = game.GetTypeGroup(row.table, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Declares(row.field), row.declared);
    if (row.declared) {
      EXPECT_EQ(group->GetTypeData(row.field).IsObsolete(), row.obsolete);
    }
  }
}

// The script variable fields take the consecutive ids from ScriptVariableKeyType to
// ScriptVariableItems, and FieldTable::Entries is indexed by field id, so the loop checks that
// each is valid and lies in the script variables table.
TEST_F(SchemaVersions, ScriptVariablesLiveOnlyInSavegames) {
  ASSERT_TRUE(game.BuildSchemas(kGameFormatVersion));
  for (int field = ScriptVariableKeyType; field <= ScriptVariableItems; ++field) {
    const TFieldTableEntry& entry = FieldTable::Entries()[field];
    EXPECT_TRUE(entry.valid) << field;
    EXPECT_EQ(entry.tableId, eScriptVariables) << field;
  }
  TTypeGroup* group = game.GetTypeGroup(eScriptVariables, nullptr);
  // IsSavedIn answers false when asked with false and true when asked with true, the split the
  // test name reads as project file against savegame.
  EXPECT_FALSE(group->IsSavedIn(false));
  EXPECT_TRUE(group->IsSavedIn(true));
}

// Writes a project of the given version around the table elements.
std::filesystem::path OlderProject(const TScratchDir& scratch, int version, const std::string& tables) {
  // Version 98 gives "v98.kpf" in the scratch directory; the third argument of WriteOlderProject
  // is left empty.
  const std::filesystem::path file = scratch.Path() / ("v" + std::to_string(version) + ".kpf");
  WriteOlderProject(file, version, "", tables);
  return file;
}

// A cursor of the older form loads with its one-sprite list and its hotspot of 3,4 under the
// schemas of version 98, which Load reports through storedVersion, with no error or warning
// logged.
TEST_F(SchemaVersions, ACursorOfVersion98ReadsItsSpriteListsAndHotspot) {
  TScratchDir scratch;
  const auto file = OlderProject(scratch, 98,
                                 "<Cursors newId=\"1\" versionedId=\"-1\" tableId=\"15\">"
                                 "<Cursor name=\"Arrow\" id=\"1\" order=\"0\">"
                                 "<CursorSpritesActive><sprite name=\"\" pause=\"0\" path=\"a.png\">"
                                 "<position x=\"0\" y=\"0\"/></sprite></CursorSpritesActive>"
                                 "<CursorHotspot x=\"3\" y=\"4\"/></Cursor></Cursors>");
  TLogCapture log;
  int storedVersion = 0;
  ASSERT_TRUE(game.Load(file, "", false, 2, &storedVersion, nullptr, nullptr));
  EXPECT_EQ(storedVersion, 98);
  TObjectHandle cursor;
  ASSERT_TRUE(game.FindObjectByName("Arrow", eCursors, &cursor));
  TVSprite sprites;
  EXPECT_EQ(cursor.GetVSprite(CursorSpritesActive, sprites), 1);
  EXPECT_EQ(cursor.GetPoint(CursorHotspot), (TPoint{3, 4}));
  EXPECT_EQ(log.Count(LOG_ERROR) + log.Count(LOG_WARNING), 0u);
  // This frees the version-98 values while the 98 schemas are still built, before the second
  // game's load builds others.
  ReturnToCurrentSchemas();

  // The version update refuses projects older than 99; the load still
  // ends with the current schemas.
  TKestrovaneGame loaded;
  EXPECT_FALSE(loaded.LoadGame(file, "", 2, false, nullptr, nullptr));
  // After the refused load the cursor table no longer declares the hotspot, yet the one cursor
  // read from the file is still there.
  EXPECT_FALSE(loaded.GetTypeGroup(eCursors, nullptr)->Declares(CursorHotspot));
  EXPECT_EQ(loaded.GetObjectCount(eCursors), 1);
}

TEST_F(SchemaVersions, AProjectOfVersion141ReadsItsModelsAndCameraDistance) {
  TScratchDir scratch;
  // The outfit holds the camera fields as attributes of its element; the model table sits beside
  // it in the same project.
  const auto file = OlderProject(scratch, 141,
                                 "<Outfits newId=\"1\" versionedId=\"-1\" tableId=\"17\">"
                                 "<Outfit name=\"Casual\" id=\"1\" order=\"0\" OutfitCameraDistance=\"2.5\" "
                                 "OutfitCameraHeight=\"7\"/></Outfits>"
                                 "<Models newId=\"1\" versionedId=\"-1\" tableId=\"35\">"
                                 "<Model name=\"Hero\" id=\"1\" order=\"0\" ModelModel=\"hero.x\"/></Models>");
  TLogCapture log;
  int storedVersion = 0;
  // No ReturnToCurrentSchemas here: TearDown frees the values of version 141 while its schemas are
  // still built.
  ASSERT_TRUE(game.Load(file, "", false, 2, &storedVersion, nullptr, nullptr));
  TObjectHandle outfit, model;
  ASSERT_TRUE(game.FindObjectByName("Casual", eOutfits, &outfit));
  // 2.5 is exact in a float, so the read value compares equal to the written one.
  EXPECT_EQ(outfit.GetFloat(OutfitCameraDistance), 2.5f);
  EXPECT_EQ(outfit.GetInt(OutfitCameraHeight), 7);
  ASSERT_TRUE(game.FindObjectByName("Hero", eModels, &model));
  EXPECT_EQ(model.GetPath(ModelModel), "hero.x");
  EXPECT_EQ(log.Count(LOG_ERROR) + log.Count(LOG_WARNING), 0u);
}

}  // namespace
