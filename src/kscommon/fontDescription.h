// The description of a bitmap font as the project stores it: character
// rectangles in the font picture paired with the characters of an alphabet
// text, the width of the space, and a kerning text of the form "AV=3|T=1".
// Pure functions over project text that may be damaged; the font logs what
// they report.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "baselib/geometry.h"

// One character of a bitmap font.
struct TFontChar {
  uint16_t code = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  // Whole pixels: wide characters advance their full width.
  int32_t advance = 0;
};

using TFontCharTable = std::map<char16_t, TFontChar>;
// Keys: the earlier character of a pair in the low 16 bits, the later one in
// the high 16 bits; a key with high bits 0 applies after that character
// whatever follows.
using TKerningTable = std::map<uint32_t, int32_t>;

// Pairs alphabet and rectangles in order (a character listed twice keeps its
// last rectangle) and sets the space entry. Answers whether the two lists
// had the same length.
bool BuildCharTable(const std::u16string& alphabet, const std::vector<TRect>& letters, int spaceWidth,
                    TFontCharTable& table);

struct TKerningResult {
  // A piece did not split into one name and one value: the whole kerning is
  // ignored and the table left empty.
  bool ignored = false;
  // Pieces whose name is not one or two characters or whose value is not a
  // number; they are skipped.
  std::vector<std::u16string> invalidPieces;
};

// Reads the kerning text into the table (emptied first).
TKerningResult ParseKerning(const std::u16string& text, TKerningTable& table);

// The texts between separators, empty ones included, except that a separator
// at the very end gives no empty last part.
std::vector<std::u16string> SplitKeepingEmpty(const std::u16string& text, char16_t separator);
