// Which fields the schemas of older format versions declare, kept only to
// read and convert such files.
#include <gtest/gtest.h>

#include "datastruct/typegrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

namespace {

using namespace xmlname;

class SchemaVersions : public ::testing::Test {
 protected:
  // The schemas are process-wide: every test leaves them built for the
  // current version.
  void TearDown() override { game.BuildSchemas(kGameFormatVersion); }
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
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "version " << row.version << ", field " << row.field);
    ASSERT_TRUE(game.BuildSchemas(row.version));
    TTypeGroup* group = game.GetTypeGroup(row.table, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Declares(row.field), row.declared);
    if (row.declared) EXPECT_EQ(group->GetTypeData(row.field).IsObsolete(), row.obsolete);
  }
}

TEST_F(SchemaVersions, ScriptVariablesLiveOnlyInSavegames) {
  ASSERT_TRUE(game.BuildSchemas(kGameFormatVersion));
  for (int field = ScriptVariableKeyType; field <= ScriptVariableItems; ++field) {
    const TFieldTableEntry& entry = FieldTable::Entries()[field];
    EXPECT_TRUE(entry.valid) << field;
    EXPECT_EQ(entry.tableId, eScriptVariables) << field;
  }
  TTypeGroup* group = game.GetTypeGroup(eScriptVariables, nullptr);
  EXPECT_FALSE(group->IsSavedIn(false));
  EXPECT_TRUE(group->IsSavedIn(true));
}

}  // namespace
