// Text layout rules shared by bitmap and TrueType fonts: what ends a line,
// where a line starts for each alignment kind, and how a text is broken into
// lines at a width limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Alignment kinds of every caller of the font manager.
enum TTextAlignment : int {
  eAlignLeft = 0,          // left edge at the anchor
  eAlignRight = 1,         // right edge at the anchor
  eAlignCentre = 2,        // each line centred on the anchor
  eAlignBlockLeft = 3,     // block centred, lines left-aligned in it
  eAlignBlockRight = 4,    // block centred, lines right-aligned in it
  eAlignBlockCentred = 5,  // block's left edge at the anchor, lines centred in it
};

inline constexpr uint32_t kLineFeed = 10;
inline constexpr uint32_t kCarriageReturn = 13;
inline constexpr uint32_t kSpaceCode = 32;

inline bool IsLineBreak(uint32_t c) { return c == kLineFeed || c == kCarriageReturn; }
// CR LF and LF CR count as one break; two alike are two.
inline bool IsBreakPartner(uint32_t first, uint32_t second) {
  return (first == kCarriageReturn && second == kLineFeed) || (first == kLineFeed && second == kCarriageReturn);
}

// The x where a line of the given width starts, in a block as wide as its
// widest line. Halves round toward minus infinity.
int AlignX(int kind, int x, int lineWidth, int blockWidth);

// The lines of a text (a string of 8- or 16-bit units), split at line breaks.
template <typename Text>
std::vector<Text> SplitAtLineBreaks(const Text& text) {
  std::vector<Text> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint32_t c = static_cast<uint32_t>(text[i]);
    if (!IsLineBreak(c)) continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && IsBreakPartner(c, static_cast<uint32_t>(text[i + 1]))) ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// One line of a broken text: characters [begin, end) of the input.
struct TLineRange {
  size_t begin = 0;
  size_t end = 0;
};

// Breaks characters into lines at a width limit (-1: only at line breaks).
// step(previous or -1, character) is the width the character adds, spacing
// included. A line ends at a line break (one following LF or CR is skipped
// too) or, once its width reaches the limit, at its last space; a word longer
// than the limit is not cut. The rest is always the last line, even empty.
template <typename Step>
std::vector<TLineRange> BreakIntoLines(const std::vector<uint32_t>& codes, Step step, int limit) {
  std::vector<TLineRange> lines;
  const size_t n = codes.size();
  size_t lineStart = 0;
  size_t i = 0;
  long long lastSpace = -1;
  long long width = 0;
  long long previous = -1;
  while (i < n) {
    const uint32_t c = codes[i];
    width += step(previous, c);
    if (width < limit || limit == -1 || lastSpace < 0) {
      if (IsLineBreak(c)) {
        lines.push_back({lineStart, i});
        ++i;
        if (i < n && IsLineBreak(codes[i])) ++i;
        lineStart = i;
        width = 0;
        lastSpace = -1;
        previous = -1;
      } else {
        if (c == kSpaceCode) lastSpace = static_cast<long long>(i);
        ++i;
        previous = c;
      }
    } else {
      lines.push_back({lineStart, static_cast<size_t>(lastSpace)});
      i = static_cast<size_t>(lastSpace) + 1;
      lineStart = i;
      width = 0;
      lastSpace = -1;
      previous = -1;
    }
  }
  lines.push_back({lineStart, n});
  return lines;
}
