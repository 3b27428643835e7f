/*
 * Tests ParseTableText, which reads a table literal into a TTableTextValue tree of tables,
 * strings, numbers, booleans, nil and bare names. Calls and malformed text are refused, and the
 * output is left as it was.
 */
#include "baselib/tabletext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ParseTableText, ReadsLiteralsAndNestedTables) {
  TTableTextValue t;
  ASSERT_TRUE(ParseTableText(
      "return { s = 'a\\b\\'c', d = \"q\", n = -12.5, h = 0x1F, e = 1e2, b = true, z = nil, k = eName,"
      " p = { x = 1; y = 2 }, ['key'] = 3, 7, [1] = 8, -- comment\n s = 'last' };",
      &t));
  EXPECT_EQ(t.kind, TTableTextValue::kTable);
  EXPECT_EQ(t.Find("s")->text, "last");  // the last of a repeated key wins
  EXPECT_EQ(t.Find("d")->text, "q");
  EXPECT_DOUBLE_EQ(t.Find("n")->number, -12.5);
  EXPECT_DOUBLE_EQ(t.Find("h")->number, 31);
  EXPECT_DOUBLE_EQ(t.Find("e")->number, 100);
  EXPECT_TRUE(t.Find("b")->boolean);
  EXPECT_EQ(t.Find("z")->kind, TTableTextValue::kNil);
  EXPECT_EQ(t.Find("k")->kind, TTableTextValue::kName);
  EXPECT_EQ(t.Find("k")->text, "eName");
  EXPECT_DOUBLE_EQ(t.Find("p")->Find("y")->number, 2);
  EXPECT_DOUBLE_EQ(t.Find("key")->number, 3);
  EXPECT_EQ(t.Find("missing"), nullptr);
}

TEST(ParseTableText, BackslashesOutsideEscapesStay) {
  TTableTextValue t;
  ASSERT_TRUE(ParseTableText(R"({p='pics\new\tree.png', q='a\\b', r='it\'s'})", &t));
  EXPECT_EQ(t.Find("p")->text, R"(pics\new\tree.png)");
  EXPECT_EQ(t.Find("q")->text, R"(a\b)");
  EXPECT_EQ(t.Find("r")->text, "it's");
}

TEST(ParseTableText, RefusesWhatIsNoTableAndLeavesTheOutput) {
  // Each text fails on a different rule: empty, no braces, an unclosed table or string, trailing
  // text, a call, an empty field, a missing separator, a bad number, a raw newline in a string,
  // and tables nested 100 deep.
  const std::vector<std::string> bad = {
      "",
      "x = 1",
      "{a = 1",
      "{a = 'open}",
      "{a = 1} extra",
      "{a = os.exit()}",
      "{a = f(1)}",
      "{,}",
      "{a = 1 b = 2}",
      "{a = 0xZZ}",
      "{a = 1.2.3}",
      "{a = 'line\nbreak'}",
      std::string(100, '{') + std::string(100, '}'),
  };
  for (const auto& text : bad) {
    TTableTextValue out;
    out.text = "untouched";
    EXPECT_FALSE(ParseTableText(text, &out)) << text;
    // Seeing the sentinel still in place proves a failed parse writes no partial result.
    EXPECT_EQ(out.text, "untouched");
  }
}

}  // namespace
