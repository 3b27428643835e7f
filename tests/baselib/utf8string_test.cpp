/*
 * Tests TUtf8String, a NUL-terminated UTF-8 buffer whose empty form has no buffer: Data is null,
 * Size is 0 and CStr still gives "". Size counts the terminator, and wide text and paths convert
 * to UTF-8. Any input whose text stops at its first byte collapses to the empty form. Copies get
 * their own buffer, moves hand over the pointer, and assignment from its own text works.
 * Conversion back to program text and to numbers is strict.
 */
#include "baselib/utf8string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void ExpectEmpty(const TUtf8String& s) {
  EXPECT_FALSE(s.HasText());
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.Data(), nullptr);
  EXPECT_STREQ(s.CStr(), "");
}

TEST(TUtf8String, EveryEmptyInputGivesTheEmptyForm) {
  ExpectEmpty(TUtf8String());
  ExpectEmpty(TUtf8String(static_cast<const char*>(nullptr)));
  ExpectEmpty(TUtf8String(""));
  ExpectEmpty(TUtf8String(std::string()));
  // Text is taken up to its first NUL, so a string starting with one is empty.
  ExpectEmpty(TUtf8String(std::string("\0abc", 4)));
  ExpectEmpty(TUtf8String(L""));
  ExpectEmpty(TUtf8String(std::filesystem::path()));
  const char abc[] = "abc";
  // Equal pointers, a null begin and an end before the begin all give the empty form.
  ExpectEmpty(TUtf8String(abc, abc));
  ExpectEmpty(TUtf8String(nullptr, abc + 3));
  ExpectEmpty(TUtf8String(abc + 2, abc));
  const char leadingNul[] = "\0abc";
  ExpectEmpty(TUtf8String(leadingNul, leadingNul + 1));  // the NUL alone
  ExpectEmpty(TUtf8String(leadingNul, leadingNul + 4));  // text behind a leading NUL
  EXPECT_EQ(TUtf8String(""), TUtf8String(static_cast<const char*>(nullptr)));
}

TEST(TUtf8String, SizeCountsTheTerminatingNul) {
  const char bytes[] = "abc";  // four bytes with the NUL
  struct Case {
    TUtf8String value;
    uint32_t size;
  };
  std::vector<Case> cases;
  cases.push_back({TUtf8String("abc"), 4});
  // A range with or without its own NUL gives Size 4, so the terminator is added only when it is
  // missing.
  cases.push_back({TUtf8String(bytes, bytes + 3), 4});
  cases.push_back({TUtf8String(bytes, bytes + 4), 4});
  cases.push_back({TUtf8String(std::string("abc")), 4});
  // The text stops at the inner NUL: "ab" plus terminator is 3.
  cases.push_back({TUtf8String(std::string("ab\0c", 4)), 3});
  // The last wide character becomes two bytes: 3 + 2 + 1 = 6.
  cases.push_back({TUtf8String(L"caf\u00e9"), 6});
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.Size(), c.size);
    EXPECT_EQ(std::strlen(c.value.CStr()) + 1, c.size);
  }
  EXPECT_STREQ(TUtf8String(L"caf\u00e9").CStr(), "caf\xC3\xA9");
}

TEST(TUtf8String, CopiesAreDeepAndEmptyCopiesAreEmpty) {
  TUtf8String original("name");
  TUtf8String copy(original);
  // A deep copy has its own buffer, so the pointers differ while the contents compare equal.
  EXPECT_NE(copy.Data(), original.Data());
  EXPECT_EQ(copy, original);

  TUtf8String target("something");
  target = TUtf8String();
  ExpectEmpty(target);
  ExpectEmpty(TUtf8String(TUtf8String()));

  TUtf8String self("self");
  const TUtf8String& alias = self;
  self = alias;
  EXPECT_STREQ(self.CStr(), "self");
  // The source pointer lies in the buffer being replaced, so the text must be read before that
  // buffer goes.
  self.Assign(self.CStr());  // from its own text
  EXPECT_STREQ(self.CStr(), "self");
  // The range holds "elf" and the old NUL, yet the result keeps one terminator: Size 4.
  self.AssignRange(self.CStr() + 1, self.CStr() + 5);  // a range ending in its own NUL
  EXPECT_STREQ(self.CStr(), "elf");
  EXPECT_EQ(self.Size(), 4u);
}

TEST(TUtf8String, MoveTakesTheBuffer) {
  TUtf8String source("moved");
  const char* buffer = source.Data();
  TUtf8String target("old");
  target.Move(source);
  // Move and the move constructor below both take over the same pointer and leave the source
  // empty.
  EXPECT_EQ(target.Data(), buffer);
  ExpectEmpty(source);
  TUtf8String constructed(std::move(target));
  EXPECT_EQ(constructed.Data(), buffer);
  ExpectEmpty(target);
}

TEST(TUtf8String, SetSizeAllocatesForTheCaller) {
  TUtf8String s("abc");
  // SetSize(3) gives the caller 3 bytes to fill, NUL included. SetSize(0) returns to the empty
  // form, and repeating it changes nothing.
  s.SetSize(3);
  ASSERT_NE(s.Data(), nullptr);
  std::memcpy(s.Data(), "xy", 3);
  EXPECT_EQ(s.Size(), 3u);
  EXPECT_STREQ(s.CStr(), "xy");
  s.SetSize(0);
  ExpectEmpty(s);
  s.SetSize(0);
  ExpectEmpty(s);
}

TEST(TUtf8String, Equality) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"", "", true}, {"", "a", false}, {"abc", "abc", true}, {"abc", "abd", false}, {"abc", "ab", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TUtf8String(c.a) == TUtf8String(c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(TUtf8String(c.a) != TUtf8String(c.b), !c.equal);
  }
  // EqualsWx on an empty value is false even against "", while == treats two empty values as
  // equal.
  EXPECT_FALSE(TUtf8String().EqualsWx(""));
  EXPECT_TRUE(TUtf8String("name").EqualsWx("name"));
  EXPECT_FALSE(TUtf8String("name").EqualsWx("names"));
  EXPECT_FALSE(TUtf8String("name").EqualsWx("nam"));
}

TEST(TUtf8String, CompareOrdersObjectNames) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
    int expectedNoCase;
  };
  // Results are -1, 0 or 1. CompareNoCase folds only ASCII case, so "B" against "a" is -1 by byte
  // ('B' < 'a') but 1 without case.
  const std::vector<Case> cases = {
      {"", "", 0, 0},
      {"", "A", -1, -1},
      {"A", "", 1, 1},
      {"A", "AB", -1, -1},
      {"AB", "A", 1, 1},
      {"\xC3\x84rger", "A", -1, -1},  // non-ASCII bytes sort before ASCII
      {"A", "\xC3\x84rger", 1, 1},
      {"abc", "abc", 0, 0},
      {"Abc", "aBC", -1, 0},
      {"b", "A", 1, 1},
      {"B", "a", -1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TUtf8String(c.a).Compare(TUtf8String(c.b)), c.expected) << c.a << " / " << c.b;
    EXPECT_EQ(TUtf8String(c.a).CompareNoCase(TUtf8String(c.b)), c.expectedNoCase) << c.a << " / " << c.b;
  }
}

TEST(TUtf8String, ConversionsToProgramText) {
  EXPECT_EQ(TUtf8String("caf\xC3\xA9").ToWx(), "caf\xC3\xA9");
  // "bad \xC3" ends in a cut sequence, so the whole result is empty, not a partial text.
  EXPECT_EQ(TUtf8String("bad \xC3").ToWx(), "");  // strict: invalid text converts to nothing
  EXPECT_EQ(Utf8ToWxString(TUtf8String()), "");
  // A second argument of 1 turns backslashes into slashes, and 0 keeps them.
  EXPECT_EQ(Utf8ToWxPath(TUtf8String("a\\b\\c"), 1), "a/b/c");
  EXPECT_EQ(Utf8ToWxPath(TUtf8String("a\\b\\c"), 0), "a\\b\\c");
  EXPECT_EQ(Utf8ToFileName(TUtf8String()), std::filesystem::path());
  EXPECT_EQ(Utf8ToFileName(TUtf8String("dir/file.png")), std::filesystem::path("dir/file.png"));
  EXPECT_STREQ(TUtf8String(std::filesystem::path("/tmp/x.kes")).CStr(), "/tmp/x.kes");
}

TEST(TUtf8String, ToDoubleWantsTheWholeText) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Leading spaces and one sign are accepted, but every remaining character must be used, so a
  // trailing space or letters fail; on failure out keeps 42.
  const std::vector<Case> cases = {
      {"1.5", true, 1.5}, {"-2", true, -2},     {"+3", true, 3},    {" 4", true, 4},  {"1e3", true, 1000},
      {"", false, 0},     {"1.5x", false, 0},   {"abc", false, 0},  {"1 ", false, 0}, {"+-1", false, 0},
  };
  for (const auto& c : cases) {
    double out = 42;
    EXPECT_EQ(TUtf8String(c.text).ToDouble(&out), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(out, c.ok ? c.value : 42) << c.text;
  }
}

}  // namespace
