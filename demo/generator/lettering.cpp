// FreeType rendering of ASCII text.
#include "lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

// Owns the FreeType library and face. The face is released before the library it was created from.
struct TLettering::TFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~TFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Any failed step returns null. The half-built lettering is then destroyed, and TFace frees
// whatever had been created.
std::unique_ptr<TLettering> TLettering::Open(const std::string& fontFile, int pixelSize) {
  std::unique_ptr<TLettering> lettering(new TLettering());
  lettering->face_ = std::make_unique<TFace>();
  TFace& face = *lettering->face_;
  if (FT_Init_FreeType(&face.library) != 0) return nullptr;
  if (FT_New_Face(face.library, fontFile.c_str(), 0, &face.face) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return nullptr;
  // FreeType size metrics are 26.6 fixed point, so >> 6 gives whole pixels. The descender is
  // negative, so an ascender of 960 (15 px) and a descender of -256 give a line height of 1216 >>
  // 6 = 19.
  lettering->ascent_ = static_cast<int>(face.face->size->metrics.ascender >> 6);
  lettering->lineHeight_ = static_cast<int>((face.face->size->metrics.ascender - face.face->size->metrics.descender) >> 6);
  return lettering;
}

TLettering::~TLettering() = default;

// Returns the advance in pixels, or 0 when the glyph fails to load so the caller's pen stays put.
int TLettering::DrawGlyph(TCanvas& canvas, int x, int baseline, char character, TColour colour) const {
  FT_Face face = face_->face;
  if (FT_Load_Char(face, static_cast<unsigned char>(character), FT_LOAD_RENDER) != 0) return 0;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  for (unsigned row = 0; row < bitmap.rows; ++row)
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const uint8_t coverage = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
      TColour ink = colour;
      // Coverage scales the colour's alpha: alpha 255 at coverage 128 gives 128.
      ink.a = static_cast<uint8_t>(colour.a * coverage / 255);
      canvas.Blend(x + face->glyph->bitmap_left + static_cast<int>(column),
                   baseline - face->glyph->bitmap_top + static_cast<int>(row), ink);
    }
  return static_cast<int>(face->glyph->advance.x >> 6);
}

// Sums only the advances, with no kerning; characters that fail to load add nothing.
int TLettering::Measure(const std::string& text) const {
  int width = 0;
  for (char character : text)
    if (FT_Load_Char(face_->face, static_cast<unsigned char>(character), FT_LOAD_DEFAULT) == 0)
      width += static_cast<int>(face_->face->glyph->advance.x >> 6);
  return width;
}

void TLettering::Draw(TCanvas& canvas, int x, int y, const std::string& text, TColour colour) const {
  // y is the top of the line, so the baseline is y + ascent.
  for (char character : text) x += DrawGlyph(canvas, x, y + ascent_, character, colour);
}

TCanvas TLettering::GlyphSheet(const std::string& alphabet, TColour colour, TColour outline,
                               std::vector<TGlyphBox>& boxes) const {
  // Each box is the glyph's advance plus the outline on both sides.
  boxes.clear();
  int x = 0;
  const int height = lineHeight_ + 2;
  for (char character : alphabet) {
    // A box is the advance (at least 1) plus 2 pixels for the outline. An advance of 8 gives a
    // width of 10, and the next box starts 11 pixels further on.
    const int width = std::max(Measure(std::string(1, character)), 1) + 2;
    boxes.push_back({x, 0, width, height});
    x += width + 1;
  }
  // The sheet is at least 1 pixel wide, even for an empty alphabet.
  TCanvas sheet(std::max(x, 1), height);
  for (size_t i = 0; i < alphabet.size(); ++i) {
    const TGlyphBox& box = boxes[i];
    TCanvas glyph(box.width, box.height);
    // The outline comes from drawing the glyph in the outline colour at all 8 one-pixel offsets.
    // The glyph itself is then drawn on top at (1, 1).
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) DrawGlyph(glyph, 1 + dx, 1 + dy + ascent_, alphabet[i], outline);
    DrawGlyph(glyph, 1, 1 + ascent_, alphabet[i], colour);
    sheet.Paste(glyph, box.x, box.y);
  }
  return sheet;
}
