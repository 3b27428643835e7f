// The game's XML name table: gap-free from 100 to the last id, with the
// fixed names at their fixed ids.
#include "kstables/gameXmlNames.h"

#include <gtest/gtest.h>

#include "baselib/xmlNames.h"
#include "kstables/kestrovaneGame.h"

namespace {

class GameXmlNames : public ::testing::Test {
 protected:
  // Registration runs before each test. The last test shows that running it again leaves the count
  // unchanged.
  void SetUp() override { TKestrovaneGame::InitXMLNames(); }
};

TEST_F(GameXmlNames, RunWithoutGapsFrom100ToTheLastId) {
  // The count equals the last id, and the loop checks every game id from the first to the last for
  // a name.
  EXPECT_EQ(TXMLNames::Count(), 779);
  for (int id = xmlname::kFirstGameName; id <= xmlname::kLastGameName; ++id) {
    const std::string& name = TXMLNames::GetXMLName(id);
    // An assert stops the test at the first gap, so one missing name does not produce a failure
    // for every id after it.
    ASSERT_FALSE(name.empty()) << id;
    // Every name but the object element "Text" (also base name 58) finds its
    // own id again.
    if (id != xmlname::Text) {
      EXPECT_EQ(TXMLNames::GetXMLId(name), id) << name;
    }
  }
  // Id 780 lies past the last one and has no name.
  EXPECT_TRUE(TXMLNames::GetXMLName(780).empty());
}

TEST_F(GameXmlNames, FixedNamesStandAtFixedIds) {
  struct TRow {
    int id;
    const char* name;
  };
  const TRow rows[] = {
      {100, "KestrovaneAdventure"}, {101, "Scenes"},         {115, "Texts"},
      {116, "Game"},                {119, "GameBagLinks"},   {129, "Scene"},
      {209, "Text"},                {253, "TextAll"},        {351, "Loadings"},
      {352, "Loading"},             {370, "GameId"},         {552, "CharacterInventoryAlpha"},
      {557, "CommentSetEntries"},   {558, "CommentSetEntry"}, {624, "TextSavedObject"},
      {692, "ScriptVariables"},     {704, "Models"},         {705, "Model"},
      {761, "TextTextLanguages"},   {768, "GameMouseWheelDownAction"}, {779, "KestrovaneAdventureMax"},
  };
  for (const TRow& row : rows) EXPECT_EQ(TXMLNames::GetXMLName(row.id), row.name) << row.id;
  // "Text" looks up to the base id 58 rather than 209, which is why the loop skips that id.
  EXPECT_EQ(TXMLNames::GetXMLId("Text"), 58);
  EXPECT_EQ(TXMLNames::GetXMLId("CommentSetEntries"), 557);
}

TEST_F(GameXmlNames, RegisteringAgainAddsNothing) {
  TKestrovaneGame::InitXMLNames();
  xmlname::RegisterGameXmlNames();
  EXPECT_EQ(TXMLNames::Count(), 779);
}

}  // namespace
