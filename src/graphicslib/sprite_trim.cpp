// Transparent-edge and one-colour trimming of RGBA sprites.
#include "graphicslib/sprite_trim.h"

#include <cstring>

namespace {
class TPixelView {
 public:
  TPixelView(const uint8_t* pixels, int stride) : pixels_(pixels), stride_(stride) {}
  // The offset is computed in size_t, so that y × stride does not overflow int on large pictures.
  const uint8_t* At(int x, int y) const { return pixels_ + static_cast<size_t>(y) * stride_ + static_cast<size_t>(x) * 4; }
  uint8_t Alpha(int x, int y) const { return At(x, y)[3]; }
  uint32_t Word(int x, int y) const {
    uint32_t word;
    // memcpy reads the four bytes without alignment concerns, so a whole RGBA pixel can be
    // compared as one word.
    std::memcpy(&word, At(x, y), 4);
    return word;
  }
  bool RowTransparent(int y, int x0, int x1) const {
    for (int x = x0; x < x1; ++x)
      if (Alpha(x, y) != 0) return false;
    return true;
  }
  bool ColumnTransparent(int x, int y0, int y1) const {
    for (int y = y0; y < y1; ++y)
      if (Alpha(x, y) != 0) return false;
    return true;
  }
  bool RowIs(uint32_t word, int y, int x0, int x1) const {
    for (int x = x0; x < x1; ++x)
      if (Word(x, y) != word) return false;
    return true;
  }
  bool ColumnIs(uint32_t word, int x, int y0, int y1) const {
    for (int y = y0; y < y1; ++y)
      if (Word(x, y) != word) return false;
    return true;
  }

 private:
  const uint8_t* pixels_;
  int stride_;
};
}  // namespace

TSpriteTrim TrimSprite(const uint8_t* pixels, int width, int height, int stride) {
  TSpriteTrim trim;
  trim.width = width;
  trim.height = height;
  if (!pixels || width <= 0 || height <= 0) return trim;
  const TPixelView view(pixels, stride);

  // When the corner pixel is not transparent, neither row 0 nor column 0 can be fully transparent,
  // so the top and left scans are skipped.
  if (view.Alpha(0, 0) == 0) {
    while (trim.top < height && view.RowTransparent(trim.top, 0, width)) ++trim.top;
    trim.height = height - trim.top;
    // A fully transparent picture returns height 0 (width unchanged), which callers treat as
    // nothing to pack.
    if (trim.height == 0) return trim;
    while (trim.left < width && view.ColumnTransparent(trim.left, trim.top, height)) ++trim.left;
    trim.width = width - trim.left;
  }
  int bottom = trim.top + trim.height;
  while (bottom - 1 > trim.top && view.RowTransparent(bottom - 1, trim.left, trim.left + trim.width)) --bottom;
  trim.height = bottom - trim.top;
  int right = trim.left + trim.width;
  while (right - 1 > trim.left && view.ColumnTransparent(right - 1, trim.top, bottom)) --right;
  trim.width = right - trim.left;

  // The one-colour cut only runs when nothing was trimmed from the top or left.
  if (trim.top != 0 || trim.left != 0) return trim;
  const uint32_t colour = view.Word(0, 0);
  int rows = 0;
  while (rows < trim.height && view.RowIs(colour, rows, 0, trim.width)) ++rows;
  int columns = 0;
  while (columns < trim.width && view.ColumnIs(colour, columns, rows, trim.height)) ++columns;
  // right and bottom take the size after the transparent trim and before this cut, so the fills
  // stop where transparent edges were removed.
  trim.uniform = {rows, columns, colour, trim.width, trim.height};
  trim.top = rows;
  trim.left = columns;
  trim.height -= rows;
  trim.width -= columns;
  return trim;
}
