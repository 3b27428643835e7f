// The game project: table registration, schema builds and the defaults of a
// new game.
#include "kstables/kestrovaneGame.h"

#include <gtest/gtest.h>

#include <string>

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
  ASSERT_EQ(tables.size(), 36u);
  EXPECT_EQ(tables.front()->GetTableId(), eLoadings);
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
  EXPECT_EQ(game.GetTableIdentifierByPluralName("Game", true), -1);
}

TEST(KestrovaneGame, EveryTableRowMatchesItsTypeGroup) {
  TKestrovaneGame game;
  for (const TGameTable& row : GameTables()) {
    TTypeGroup& group = row.typeGroup();
    EXPECT_EQ(group.GetTableId(), row.tableId);
    TTable* table = nullptr;
    ASSERT_TRUE(game.GetTable(row.tableId, &table));
    EXPECT_EQ(table->GetTypeGroup(), &group);
    EXPECT_EQ(table->GetActiveField(), row.activeField);
    EXPECT_FALSE(TXMLNames::GetXMLName(group.GetElementId()).empty());
  }
}

TEST(KestrovaneGame, ASecondProjectRegistersNothingAgain) {
  TKestrovaneGame first;
  const int names = TXMLNames::Count();
  TLogCapture log;
  TKestrovaneGame second;
  EXPECT_EQ(TXMLNames::Count(), names);
  EXPECT_EQ(log.Count(LOG_ERROR) + log.Count(LOG_WARNING), 0u);
  EXPECT_EQ(second.GetObjectCount(eLanguages), 1);
}

}  // namespace
