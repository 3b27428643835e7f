#include "baselib/logText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whatever a file names, its log line stays one line that shows its text
// in the order written: what could end the line, pass for more of it or
// reorder it is escaped, and every other character of valid UTF-8 stays.
TEST(LogText, TextFromAFileStaysOneReadableLine) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"Scene", "Scene"},
      {"two\nlines\r", "two\\x0Alines\\x0D"},
      {"tab\tand escape \x1b[2J", "tab\\x09and escape \\x1B[2J"},
      {"back\\slash", "back\\\\slash"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"cut \xc3", "cut \\xC3"},
      {"stray \x80\xff", "stray \\x80\\xFF"},
      {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
      {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
      {"C1 \xc2\x85", "C1 \\xC2\\x85"},
      {std::string("nul\0in", 6), "nul\\x00in"},
      // The line and paragraph separators end a line where a viewer shows
      // Unicode's.
      {"line\xe2\x80\xa8" "break", "line\\xE2\\x80\\xA8break"},
      {"paragraph\xe2\x80\xa9" "break", "paragraph\\xE2\\x80\\xA9break"},
      // The Bidi_Control set, at the edges of its ranges: marks, embeddings,
      // overrides and isolates.
      {"\xd8\x9c" "ALM", "\\xD8\\x9CALM"},
      {"\xe2\x80\x8e" "LRM \xe2\x80\x8f" "RLM", "\\xE2\\x80\\x8ELRM \\xE2\\x80\\x8FRLM"},
      {"\xe2\x80\xaa" "LRE \xe2\x80\xae" "RLO", "\\xE2\\x80\\xAALRE \\xE2\\x80\\xAERLO"},
      {"Scene\xe2\x80\xae" "gnp.", "Scene\\xE2\\x80\\xAEgnp."},
      {"\xe2\x81\xa6" "LRI \xe2\x81\xa9" "PDI", "\\xE2\\x81\\xA6LRI \\xE2\\x81\\xA9PDI"},
      // Their neighbours, and the format characters that reorder nothing,
      // stay: a joiner or a soft hyphen belongs to a name.
      {"\xd8\x9b \xd8\x9d", "\xd8\x9b \xd8\x9d"},
      {"\xe2\x80\x8d \xe2\x80\x90 \xe2\x80\xa7 \xe2\x80\xaf", "\xe2\x80\x8d \xe2\x80\x90 \xe2\x80\xa7 \xe2\x80\xaf"},
      {"\xe2\x81\xa5 \xe2\x81\xaa \xc2\xad", "\xe2\x81\xa5 \xe2\x81\xaa \xc2\xad"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoggableText(c.text), c.shown) << c.text;
}

}  // namespace
