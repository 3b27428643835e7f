// The bitmap font description: pairing alphabet and rectangles, and the
// kerning text with its two kinds of fault.
#include "kscommon/fontDescription.h"

#include <gtest/gtest.h>

namespace {
TEST(FontDescription, SplitKeepsInnerEmptyPartsButNoTrailingOne) {
  const std::vector<std::pair<std::u16string, std::vector<std::u16string>>> cases = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a|", {u"a"}},
      {u"|a", {u"", u"a"}},
      {u"a||b", {u"a", u"", u"b"}},
      {u"|", {u""}},
  };
  for (const auto& [text, parts] : cases) EXPECT_EQ(SplitKeepingEmpty(text, u'|'), parts);
}

TEST(FontDescription, PairsAlphabetWithRectanglesAndSetsTheSpace) {
  TFontCharTable table;
  // Three characters, four rectangles: three pairs, reported as a mismatch.
  EXPECT_FALSE(BuildCharTable(u"ABA", {{0, 0, 5, 9}, {5, 0, 6, 9}, {11, 0, 7, 9}, {18, 0, 8, 9}}, 4, table));
  ASSERT_EQ(table.size(), 3u);  // A (its last rectangle), B and the space
  EXPECT_EQ(table[u'A'].x, 11);
  EXPECT_EQ(table[u'B'].advance, 6);
  EXPECT_EQ(table[u' '].advance, 4);

  // A space of the alphabet is replaced by the space entry.
  EXPECT_TRUE(BuildCharTable(u"A B", {{0, 0, 5, 9}, {5, 0, 6, 9}, {11, 0, 7, 9}}, 3, table));
  EXPECT_EQ(table[u' '].w, 0);
  EXPECT_EQ(table[u' '].advance, 3);

  // Wide characters keep their whole width.
  EXPECT_TRUE(BuildCharTable(u"W", {{0, 0, 200, 9}}, 3, table));
  EXPECT_EQ(table[u'W'].advance, 200);
}

TEST(FontDescription, ReadsKerningAndReportsFaults) {
  struct TCase {
    std::u16string text;
    TKerningTable table;
    bool ignored;
    size_t invalid;
  };
  const uint32_t AV = u'A' | (u'V' << 16);
  const uint32_t AB = u'A' | (u'B' << 16);
  const std::vector<TCase> cases = {
      {u"AV=3|T=1", {{AV, 3}, {u'T', 1}}, false, 0},
      {u"AB=2|C=1", {{AB, 2}, {u'C', 1}}, false, 0},
      {u"AB=2|AB=-4|", {{AB, -4}}, false, 0},  // a later entry replaces, a trailing "|" is no piece
      {u"AV=3|Tx", {}, true, 0},               // no "=": the whole kerning goes
      {u"AV=3||T=1", {}, true, 0},             // an empty piece between separators
      {u"A=", {}, true, 0},                    // one part only
      {u"A=1=2", {}, true, 0},
      {u"ABC=2|AV=x", {}, false, 2},           // names and values that do not read are skipped
      {u"=4|A= 7", {{u'A', 7}}, false, 1},
      {u"A=99999999999", {}, false, 1},        // beyond 32 bits
  };
  for (const TCase& c : cases) {
    TKerningTable table{{1, 1}};
    const TKerningResult result = ParseKerning(c.text, table);
    EXPECT_EQ(table, c.table) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(result.ignored, c.ignored) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(result.invalidPieces.size(), c.invalid) << std::string(c.text.begin(), c.text.end());
  }
}
}  // namespace
