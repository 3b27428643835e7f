#include "baselib/utf8decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DecodeCase {
  std::string bytes;  // lead byte first
  int expected;
  size_t consumed;  // bytes after the lead the cursor moved over
};

TEST(DecodeUtf8Sequence, ValidAndMalformedSequences) {
  const std::vector<DecodeCase> cases = {
      {"\xC3\xA9", 0xE9, 1},
      {"\xC2\x80", 0x80, 1},
      {"\xDF\xBF", 0x7FF, 1},
      {"\xE2\x82\xAC", 0x20AC, 2},
      {"\xE0\xA0\x80", 0x800, 2},
      {"\xEF\xBF\xBF", 0xFFFF, 2},
      {"\xF0\x9F\x98\x80", 0x1F600, 3},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 3},
      // Let through on purpose: surrogates and the range above U+10FFFF of lead F4.
      {"\xED\xA0\x80", 0xD800, 2},
      {"\xF4\x90\x80\x80", 0x110000, 3},
      // Overlong forms.
      {"\xE0\x80\x80", -1, 2},
      {"\xF0\x80\x80\x80", -1, 3},
      // Bad lead bytes.
      {"\xC0\x80", -1, 0},
      {"\xC1\xBF", -1, 0},
      {"\x80\x80", -1, 0},
      {"\xBF", -1, 0},
      {"\xF5\x80\x80\x80", -1, 0},
      {"\xFF", -1, 0},
      // Truncated: the cursor stays.
      {"\xE2\x82", -1, 0},
      {"\xC3", -1, 0},
      {"\xF0\x9F\x98", -1, 0},
      // Bad continuation: the cursor stays after the accepted bytes.
      {"\xE2\x41\xAC", -1, 0},
      {"\xE2\x82\x41", -1, 1},
      {"\xF0\x9F\xC0\x80", -1, 1},
  };
  for (const auto& c : cases) {
    const char* begin = c.bytes.data() + 1;
    const char* cursor = begin;
    const int value = DecodeUtf8Sequence(static_cast<unsigned char>(c.bytes[0]), &cursor,
                                         c.bytes.data() + c.bytes.size());
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(static_cast<size_t>(cursor - begin), c.consumed);
  }
}

TEST(DecodeUtf8Sequence, NeverReadsPastTheEnd) {
  // The end lies before the continuation bytes that are physically present.
  const std::string bytes = "\xE2\x82\xAC";
  const char* cursor = bytes.data() + 1;
  EXPECT_EQ(DecodeUtf8Sequence(0xE2, &cursor, bytes.data() + 2), -1);
  EXPECT_EQ(cursor, bytes.data() + 1);
}

TEST(IsValidUtf8, StrictForm) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"plain ASCII", true},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xC0\xAF", false},          // overlong
      {"abc\xC3", false},           // truncated at the end
      {"\x80", false},              // lone continuation
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << testing::PrintToString(text);
}

// Runs of ASCII are passed a word at a time: a sequence is judged the same
// at every place around the words, also at the very end.
TEST(IsValidUtf8, SequencesAtEveryPlaceAmongAscii) {
  const std::vector<std::pair<std::string, bool>> sequences = {
      // two and four bytes, a surrogate, a cut sequence, a lone
      // continuation, the last ASCII byte
      {"\xC3\xA9", true}, {"\xF0\x9F\x98\x80", true}, {"\xED\xA0\x80", false},
      {"\xC3", false}, {"\x80", false}, {"\x7F", true},
  };
  for (const auto& [sequence, valid] : sequences)
    for (size_t before = 0; before <= 17; ++before)
      for (size_t after : {0, 1, 7, 8, 9}) {
        const std::string text = std::string(before, 'a') + sequence + std::string(after, 'z');
        EXPECT_EQ(IsValidUtf8(text), valid) << testing::PrintToString(text);
      }
}

TEST(AppendUtf8, EncodesScalarValuesAndRoundTrips) {
  for (long cp : {0x41L, 0xE9L, 0x7FFL, 0x800L, 0x20ACL, 0xFFFFL, 0x10000L, 0x1F600L, 0x10FFFFL}) {
    std::string out;
    ASSERT_TRUE(AppendUtf8(out, cp));
    if (cp < 0x80) {
      EXPECT_EQ(out, std::string(1, static_cast<char>(cp)));
      continue;
    }
    const char* cursor = out.data() + 1;
    EXPECT_EQ(DecodeUtf8Sequence(static_cast<unsigned char>(out[0]), &cursor, out.data() + out.size()), cp);
    EXPECT_EQ(cursor, out.data() + out.size());
  }
  std::string out;
  EXPECT_FALSE(AppendUtf8(out, 0xD800));
  EXPECT_FALSE(AppendUtf8(out, 0x110000));
  EXPECT_FALSE(AppendUtf8(out, -1));
  EXPECT_TRUE(out.empty());
}

}  // namespace
