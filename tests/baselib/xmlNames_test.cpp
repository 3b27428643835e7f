// The XML name registry: fixed ids of the base names, lookups both ways,
// duplicate texts answering their first id, and the order guard.
#include "baselib/xmlNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The game's object element of the texts table reuses the base name "Text".
constexpr int kGameTextId = 209;

// Stands in for the game project: names 100..209, with "Text" again at 209.
void RegisterGameNames() {
  // RegisterNames comes first because AddXMLName only accepts the id right after Count(). The loop
  // starts at Count()+1, and each accepted call raises Count by one.
  TXMLNames::RegisterNames();
  // The registry is process-wide, so later tests see these names too. Once Count() has reached
  // 209, the loop adds nothing.
  for (int id = TXMLNames::Count() + 1; id <= kGameTextId; ++id)
    TXMLNames::AddXMLName(id == kGameTextId ? "Text" : "game" + std::to_string(id), id);
}

}  // namespace

TEST(XMLNames, BaseIdsAndNames) {
  // Each test fills the registry itself because test order is not fixed; a repeat call adds
  // nothing.
  TXMLNames::RegisterNames();
  struct Row {
    int id;
    const char* name;
  };
  const Row rows[] = {
      {1, "x"},          {7, "path"},           {12, "name"},        {15, "Link"},
      {26, "text"},      {27, "int"},           {33, "SaveGame"},    {36, "LinkAny"},
      {50, "Transparency"}, {55, "lastModified"}, {57, "ClipboardParentField"}, {58, "Text"},
  };
  // Each row is checked through all four lookups: the char* and std::string forms, in both
  // directions.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(TXMLNames::GetXMLNameUtf8(row.id), row.name);
    EXPECT_EQ(TXMLNames::GetXMLName(row.id), row.name);
    EXPECT_EQ(TXMLNames::GetXMLId(row.name), row.id);
    EXPECT_EQ(TXMLNames::GetXMLIdUtf8(row.name), row.id);
  }
  // Every base id maps back to itself: no base text is registered twice.
  for (int id = 1; id <= XMLNAME_LAST_BASE; ++id)
    EXPECT_EQ(TXMLNames::GetXMLIdUtf8(TXMLNames::GetXMLNameUtf8(id)), id) << id;
}

TEST(XMLNames, PlaceholdersFillUpTo99AndAnswerTheFirst) {
  TXMLNames::RegisterNames();
  // The placeholder names fill every id between the last base name and the first game id, so Count
  // is at least 99.
  EXPECT_GE(TXMLNames::Count(), 99);
  for (int id = XMLNAME_FIRST_UNUSED; id < XMLNAME_FIRST_GAME; ++id)
    EXPECT_EQ(TXMLNames::GetXMLName(id), "DSunused") << id;
  // All placeholders share one text, so lookup by text answers the lowest of their ids, 59.
  EXPECT_EQ(TXMLNames::GetXMLIdUtf8("DSunused"), 59);
}

TEST(XMLNames, UnknownNamesAndIdsOutsideTheRange) {
  TXMLNames::RegisterNames();
  // Count()+1 is the first id not yet registered, and 0 and -1 lie below the range. Ids outside
  // the range answer an empty name rather than failing.
  const int beyond = TXMLNames::Count() + 1;
  for (int id : {0, -1, beyond}) {
    EXPECT_EQ(TXMLNames::GetXMLName(id), "") << id;
    EXPECT_STREQ(TXMLNames::GetXMLNameUtf8(id), "") << id;
  }
  // Lookup is exact and case-sensitive: no prefix, longer text or case variant matches, and the
  // empty name is unknown.
  for (const char* name : {"", "X", "paths", "pat", "DSUnused"}) EXPECT_EQ(TXMLNames::GetXMLId(name), -1) << name;
  EXPECT_EQ(TXMLNames::GetXMLIdUtf8(nullptr), -1);
}

TEST(XMLNames, SecondRegistrationAddsNothing) {
  TXMLNames::RegisterNames();
  const int count = TXMLNames::Count();
  TXMLNames::RegisterNames();
  EXPECT_EQ(TXMLNames::Count(), count);
  // The base names keep their ids after the repeated call.
  EXPECT_EQ(TXMLNames::GetXMLId("x"), 1);
}

TEST(XMLNames, GameNameThatRepeatsABaseNameKeepsTheBaseId) {
  RegisterGameNames();
  // The name at 209 is stored as given, but lookup by text still answers the first id registered
  // for it, XMLNAME_TEXT.
  EXPECT_STREQ(TXMLNames::GetXMLNameUtf8(kGameTextId), "Text");
  EXPECT_EQ(TXMLNames::GetXMLIdUtf8("Text"), XMLNAME_TEXT);
  EXPECT_EQ(TXMLNames::GetXMLId("game100"), 100);
  EXPECT_EQ(TXMLNames::GetXMLId("game208"), 208);
}

TEST(XMLNames, LookupBySizedViewIgnoresWhatFollows) {
  TXMLNames::RegisterNames();
  const char buffer[] = "pathX";  // a parser's name without its own NUL
  // Only the first four bytes count, so "path" matches. With five bytes, the 'X' becomes part of
  // the name and nothing matches.
  EXPECT_EQ(TXMLNames::GetXMLId(std::string_view(buffer, 4)), XMLNAME_PATH);
  EXPECT_EQ(TXMLNames::GetXMLId(std::string_view(buffer, 5)), -1);
}

TEST(XMLNames, NamesStayPutWhileTheRegistryGrows) {
  RegisterGameNames();
  const char* first = TXMLNames::GetXMLNameUtf8(1);
  const int count = TXMLNames::Count();
  // An earlier test in this process may already have grown the registry, so it is filled only up
  // to id 600.
  if (count < 600) {
    for (int id = count + 1; id <= 600; ++id) TXMLNames::AddXMLName("grow" + std::to_string(id), id);
  }
  // Pointers are compared, not text: growing the registry must not move stored names, so a pointer
  // taken earlier stays valid.
  EXPECT_EQ(TXMLNames::GetXMLNameUtf8(1), first);
  EXPECT_EQ(TXMLNames::GetXMLId("x"), 1);
  EXPECT_EQ(TXMLNames::GetXMLId("grow600"), 600);
}

using XMLNamesDeathTest = ::testing::Test;

TEST_F(XMLNamesDeathTest, RegistrationOutOfOrderIsFatal) {
  TXMLNames::RegisterNames();
  // Count()+2 skips one id, and ids must be added strictly in order. Re-adding an existing id such
  // as 1 is fatal as well, and the message names the text.
  const int skipped = TXMLNames::Count() + 2;
  EXPECT_DEATH(TXMLNames::AddXMLName("late", skipped), "AddXMLName failed: late");
  EXPECT_DEATH(TXMLNames::AddXMLName("again", 1), "AddXMLName failed: again");
}

TEST_F(XMLNamesDeathTest, ClearEmptiesForGood) {
  TXMLNames::RegisterNames();
  // EXPECT_EXIT runs the block in a child process, so the cleared registry never reaches other
  // tests; the exit code carries the result out.
  EXPECT_EXIT(
      {
        TXMLNames::Clear();
        TXMLNames::RegisterNames();  // not repeated after a clear
        const bool empty = TXMLNames::Count() == 0 && TXMLNames::GetXMLId("x") == -1 &&
                           std::string(TXMLNames::GetXMLNameUtf8(1)).empty();
        std::exit(empty ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
