// Text in an outline font (TrueType or any face FreeType opens), read whole
// from the game's containers. Glyphs are rasterised the first time they are
// needed, plain or filled with a stroked border, and packed into one
// 1024 x 1024 RGBA atlas per font; text (UTF-8) is drawn as one textured quad
// per glyph, with an optional drop shadow, queued and sent in one draw call
// per string. Main thread only, with the OpenGL context current.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/memfile.h"
#include "graphicslib/alphaTexture.h"
#include "graphicslib/sprite_batch.h"

struct FT_FaceRec_;

// One rendered glyph: where its image lies in the atlas and its metrics in
// whole pixels. Images are stored bottom-up (the first row is the lowest).
struct TGlyph {
  uint32_t code = 0;  // 0 in the record of a glyph that failed to load
  int32_t left = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t bearingX = 0;
  int32_t bearingY = 0;
  int32_t advance = 0;
};

class TFreetypeFont {
 public:
  static constexpr int kAtlasSize = 1024;

  TFreetypeFont();
  // Loads the file at size 30, white, without border and shadow.
  explicit TFreetypeFont(const std::string& path);
  ~TFreetypeFont();
  TFreetypeFont(const TFreetypeFont&) = delete;
  TFreetypeFont& operator=(const TFreetypeFont&) = delete;

  // Opens the file (a container entry or a plain file) and renders the
  // printable ASCII range, so the line height is known before the first text.
  bool Load(const std::string& path, float size, int colour, bool border, float borderSize, int borderColour,
            bool shadow, const TPoint& shadowOffset);
  bool IsLoaded() const { return loaded_; }

  // The glyph of a code point, rendered on first use.
  const TGlyph& GetGlyph(uint32_t codePoint);
  bool RenderGlyph(uint32_t codePoint);

  // Draws (or, with draw off, only lays out) the UTF-8 text at (x, y), the
  // top of its first line; the rectangle list, when given, gets one
  // rectangle per character.
  void DrawText(int x, int y, std::string_view text, int scale, std::vector<TRect>* rects, bool draw);
  void DrawString(int x, int y, std::string_view text, int scale, std::vector<TRect>* rects, bool draw);
  // How far the pen moves for a code point: a space int(size / 2.6), a tab
  // four times that, anything else its glyph's advance.
  int Advance(uint32_t codePoint);
  // The sum of the advances: text measures as wide as it is drawn.
  int TextWidth(std::string_view text);
  int StringWidth(std::string_view text);
  // The debug console's numbered line block.
  void DrawTextWithLineNumbers(int x, int y, int bottom, const std::vector<std::string>& lines, int lineCount,
                               std::vector<TRect>* rects, bool draw);

  int GetLineHeight() const { return lineHeight_; }
  int GetSize() const { return size_; }
  int GetColour() const { return colour_; }
  void SetColour(int colour) { colour_ = colour; }
  float GetAlpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = alpha; }
  const TAlphaTexture& GetAtlas() const { return atlas_; }
  // How often a full atlas was emptied and its glyphs rendered again.
  int GetAtlasResets() const { return atlasResets_; }

 private:
  // The image of a glyph, RGBA, bottom row first, and where its top-left
  // pixel lies relative to the pen on the baseline.
  struct TGlyphImage {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> rgba;
  };
  bool RasterisePlain(TGlyphImage& image);
  bool RasteriseBordered(TGlyphImage& image);
  // Places the image in the atlas; a full atlas is emptied first (what was
  // queued from it is drawn before), so a glyph never points at texels that
  // belong to another one.
  bool PlaceImage(const TGlyphImage& image, TRect& place);
  void FlushQuads();
  void CloseFace();

  TAlphaTexture atlas_;
  std::map<uint32_t, TGlyph> glyphs_;
  int lineHeight_ = 0;
  float alpha_ = 1.0f;
  float borderSize_ = 0;
  bool border_ = false;
  bool shadow_ = false;
  int borderColour_ = 0;
  int colour_ = 0xFFFFFF;
  TPoint shadowOffset_;
  bool loaded_ = false;
  FT_FaceRec_* face_ = nullptr;
  int size_ = 0;
  TMemoryFile fontData_;
  TSpriteBatch quads_;
  int atlasResets_ = 0;
};

// The next code point of a UTF-8 range; the cursor moves past it. A bad
// sequence answers 0xFFFFFFFF, which no face maps, so it shows as the
// missing-character glyph.
uint32_t NextCodePoint(const char*& cursor, const char* end);
