// Plain text of styled subtitle events in both forms decoders hand out.
#include "mmedialib/movieSubtitleText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MovieSubtitleText, TextFieldOfEventsIsFreedOfStyling) {
  struct Case {
    const char* what;
    std::string styled;
    std::string text;
  };
  // Each row pairs a styled event with its expected plain text. For example, the first row drops
  // eight comma-separated fields and the {…} block, then turns \N into a line end, giving
  // "Hello\nworld". Rows with fewer than nine fields expect empty text.
  const std::vector<Case> cases = {
      {"event without prefix", "0,0,Default,,0,0,0,,{\\an8\\b1}Hello\\Nworld", "Hello\nworld"},
      {"old dialogue line", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\i1}Hello\\Nworld\r\n", "Hello\nworld"},
      {"commas in the text stay", "0,0,Default,,0,0,0,,Well, hello", "Well, hello"},
      {"soft line end and hard space", "0,0,Default,,0,0,0,,a\\nb\\hc", "a\nb c"},
      {"nested braces", "0,0,Default,,0,0,0,,{a{b}c}text", "text"},
      {"unknown escape is dropped", "0,0,Default,,0,0,0,,x\\qy", "xy"},
      {"trailing line ends go", "0,0,Default,,0,0,0,,end\\N\\N", "end"},
      {"too few fields", "0,0,Default,,0,0,0", ""},
      {"dialogue with too few fields", "Dialogue: 0,0,Default,,0,0,0,,only eight", ""},
      {"two events", "0,0,Default,,0,0,0,,one\n1,0,Default,,0,0,0,,two", "one\ntwo"},
      {"backslash at the end", "0,0,Default,,0,0,0,,cut\\", "cut"},
      {"empty", "", ""},
  };
  // The row's name follows any mismatch, so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(StyledSubtitleText(c.styled), c.text) << c.what;
}
