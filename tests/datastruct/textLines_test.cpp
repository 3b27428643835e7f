// Where a text's lines break, taken as bits and counted per block: the line
// of every offset is the count of the breaks before it, at word and block
// edges and past the text alike.
#include "datastruct/textLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

TEST(TextLines, LineOfEveryOffsetCountsTheBreaksBeforeIt) {
  std::mt19937 random(7);
  // Texts of no break, of breaks only, and of breaks as sparse as lines
  // of a document and dense, around the sizes of a word and a block.
  const std::vector<std::pair<std::size_t, int>> rows = {{0, 0},  {1, 1},   {63, 0}, {64, 100},  {65, 3},
                                                         {511, 50}, {512, 2}, {513, 100}, {4100, 10}, {4096, 30}};
  for (const auto& [size, percent] : rows) {
    SCOPED_TRACE(std::to_string(size) + " bytes, " + std::to_string(percent) + "% breaks");
    // Bytes of every value but a break's among them, its neighbours and
    // itself with the top bit set too.
    std::string text(size, 'a');
    for (char& c : text) {
      c = static_cast<char>(random() % 256);
      if (c == '\n') c = '\x8a';
      if (static_cast<int>(random() % 100) < percent) c = '\n';
    }
    TTextLines lines;
    lines.Take(text.data(), text.size());
    for (std::size_t offset = 0; offset <= size + 70; ++offset) {
      const std::size_t counted = std::count(text.begin(), text.begin() + std::min(offset, size), '\n');
      ASSERT_EQ(lines.LineAt(offset), counted + 1) << "offset " << offset;
    }
  }
}
