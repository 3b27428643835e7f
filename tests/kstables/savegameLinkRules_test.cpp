// The rules of the game's savegame link fields: every link field that a
// state of a loadable version may hold has one, and each rule is of such a
// field.
#include "kstables/savegameLinkRules.h"

#include <gtest/gtest.h>

#include <set>

#include "baselib/xmlNames.h"
#include "datastruct/oldestFormat.h"
#include "datastruct/savegameLinkJudge.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

namespace {

TEST(SavegameLinkRules, EveryLinkFieldOfSavegameStateHasOne) {
  TKestrovaneGame game;
  const TSavegameLinkRules& rules = game.GetSavegameLinkRules();
  std::set<int> stateLinks;
  for (int version = kOldestUpdatableVersion; version <= kGameFormatVersion; ++version) {
    game.BuildSchemas(version);
    std::vector<const TTypeGroup*> groups{game.GetGameTypeGroup()};
    for (const TTable* table : game.GetTablesInOrder()) groups.push_back(table->GetTypeGroup());
    for (const TTypeGroup* group : groups) {
      if (!group->IsSavedIn(true)) continue;
      for (const TFieldDescriptor& field : group->GetFields()) {
        if ((field.GetKind() != eKindLink && field.GetKind() != eKindLinks) || !field.IsSavedIn(true)) continue;
        stateLinks.insert(field.GetFieldId());
        EXPECT_NE(rules.Find(field.GetFieldId()), nullptr)
            << TXMLNames::GetXMLNameUtf8(field.GetFieldId()) << " at version " << version;
      }
    }
  }
  game.BuildSchemas(kGameFormatVersion);
  for (int id = 0; id < FieldTable::kSize; ++id) {
    if (rules.Find(id)) {
      EXPECT_EQ(stateLinks.count(id), 1u) << TXMLNames::GetXMLNameUtf8(id) << " is no state link";
    }
  }
}

}  // namespace
