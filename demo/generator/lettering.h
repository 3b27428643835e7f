// Text drawn into the demo's pictures with FreeType from a TrueType file:
// titles of the loading screen and the glyph sheet of the bitmap font.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas.h"

struct TGlyphBox {
  int x = 0, y = 0, width = 0, height = 0;
};

class TLettering {
 public:
  // Null when the font cannot be loaded.
  static std::unique_ptr<TLettering> Open(const std::string& fontFile, int pixelSize);
  ~TLettering();

  // Width of a line of ASCII text in pixels.
  int Measure(const std::string& text) const;
  int LineHeight() const { return lineHeight_; }
  int Ascent() const { return ascent_; }
  // Draws the line with its top-left corner at (x, y).
  void Draw(TCanvas& canvas, int x, int y, const std::string& text, TColour colour) const;

  // A sheet with every character of the alphabet side by side (one pixel of
  // gap), each in a box of the line height with a one-pixel dark outline; the
  // boxes come back in alphabet order.
  TCanvas GlyphSheet(const std::string& alphabet, TColour colour, TColour outline,
                     std::vector<TGlyphBox>& boxes) const;

 private:
  TLettering() = default;
  int DrawGlyph(TCanvas& canvas, int x, int baseline, char character, TColour colour) const;

  struct TFace;
  std::unique_ptr<TFace> face_;
  int lineHeight_ = 0;
  int ascent_ = 0;
};
