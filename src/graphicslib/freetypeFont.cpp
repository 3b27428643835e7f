// TrueType fonts: loading a face from memory, rendering glyphs into the
// atlas (plain coverage, or a fill with a stroked border from FreeType's
// span rendering), laying out and drawing UTF-8 text.
#include "graphicslib/freetypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <climits>

#include "baselib/composedfileManager.h"
#include "baselib/log.h"
#include "baselib/utf8decode.h"

namespace {
// What a freshly made font has before Load.
constexpr float kDefaultSize = 30.0f;
// Colours pack red in the low byte, green in the next and blue in the third; RasteriseBordered and
// DrawText unpack them in that order.
constexpr int kWhite = 0xFFFFFF;
// The space is drawn this fraction of the font size wide, a tab four times that.
constexpr float kSpaceDivisor = 2.6f;
constexpr int kTabSpaces = 4;
// Character rectangles start this far above the baseline.
constexpr int kRectRise = 14;
// Rendered at load, so the line height is known before the first text.
constexpr uint32_t kFirstPrintable = 32;
constexpr uint32_t kLastPrintable = 126;
// NextCodePoint answers this for a sequence the UTF-8 decoder rejects; it is then looked up and
// cached like any other code point.
constexpr uint32_t kBadSequence = 0xFFFFFFFF;
// Glyph quads of one string queue up to this many before the vectors grow.
constexpr size_t kQueuedGlyphs = 256;

// The one FreeType library of the process, made on first use.
FT_Library Library() {
  // A function-local static, so the library is made on the first call only; a failed init leaves
  // it null, and every later call answers null without trying again.
  struct THolder {
    FT_Library library = nullptr;
    THolder() {
      if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        LOG_ERR("The FreeType library could not be initialised");
      }
    }
    ~THolder() {
      if (library) FT_Done_FreeType(library);
    }
  };
  static THolder holder;
  return holder.library;
}

// One horizontal run from FreeType's direct span rendering: start x, row y (counted upward from
// the baseline), length in pixels and coverage 0..255.
struct TSpan {
  int x, y, length, coverage;
};

// FT_SpanFunc callback; `user` is the vector given in RenderSpans, and spans are appended in the
// order FreeType reports them.
void CollectSpans(int y, int count, const FT_Span* spans, void* user) {
  auto* out = static_cast<std::vector<TSpan>*>(user);
  for (int i = 0; i < count; ++i) out->push_back({spans[i].x, y, spans[i].len, spans[i].coverage});
}

// Direct mode makes no bitmap: every covered run reaches CollectSpans, so the caller gets only a
// list of spans it must place itself.
void RenderSpans(FT_Outline* outline, std::vector<TSpan>& spans) {
  FT_Raster_Params params{};
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
  params.gray_spans = CollectSpans;
  params.user = &spans;
  FT_Outline_Render(Library(), outline, &params);
}

// Truncates, then clamps: 0.5 gives 127, and anything past 1 gives 255.
uint8_t ToByte(float unit) { return static_cast<uint8_t>(std::clamp(static_cast<int>(unit * 255.0f), 0, 255)); }

// Size 30 gives 30 / 2.6 = 11.5, truncated to 11 pixels; a tab is then 44.
int SpaceWidth(int size) { return static_cast<int>(static_cast<float>(size) / kSpaceDivisor); }
}  // namespace

// Precondition: cursor < end. It moves the cursor past one whole code point; an ASCII byte is its
// own code point, and any other lead byte is handed to the decoder with the cursor already past
// it.
uint32_t NextCodePoint(const char*& cursor, const char* end) {
  const auto lead = static_cast<unsigned char>(*cursor++);
  if (lead < 0x80) return lead;
  const int code = DecodeUtf8Sequence(lead, &cursor, end);
  return code < 0 ? kBadSequence : static_cast<uint32_t>(code);
}

TFreetypeFont::TFreetypeFont() : quads_(kQueuedGlyphs) {
  // The library is made before the font is, so a font that lives to the
  // end of the process (the debug font) is closed before the library goes.
  Library();
}

// Load's answer is dropped: a font whose file cannot be read stays unloaded, and every draw and
// measure call on it does nothing.
TFreetypeFont::TFreetypeFont(const std::string& path) : TFreetypeFont() {
  Load(path, kDefaultSize, kWhite, false, 0.0f, 0, false, TPoint{});
}

TFreetypeFont::~TFreetypeFont() { CloseFace(); }

// Only the face is closed here; the font bytes are freed by the caller afterwards, because a
// memory face reads them in place for as long as it lives.
void TFreetypeFont::CloseFace() {
  if (face_) FT_Done_Face(face_);
  face_ = nullptr;
  loaded_ = false;
}

bool TFreetypeFont::Load(const std::string& path, float size, int colour, bool border, float borderSize,
                         int borderColour, bool shadow, const TPoint& shadowOffset) {
  // Everything is reset first, so a failed load leaves an unloaded font with no glyphs and no line
  // height.
  CloseFace();
  fontData_.Free();
  glyphs_.clear();
  lineHeight_ = 0;
  FT_Library library = Library();
  if (!library || !TComposedFileManager::GetMemoryFile(fontData_, path) || fontData_.GetLength() <= 0) {
    fontData_.Free();
    return false;
  }
  if (FT_New_Memory_Face(library, fontData_.Data(), fontData_.GetLength(), 0, &face_) != 0) {
    face_ = nullptr;
    fontData_.Free();
    return false;
  }
  // Set before the glyphs are rendered below, because RenderGlyph refuses to work on an unloaded
  // font.
  loaded_ = true;
  // A font loaded without an OpenGL context measures and lays out text but
  // cannot draw it.
  atlas_.Create(kAtlasSize, kAtlasSize);
  atlasResets_ = 0;

  // size_ is truncated (30.7 becomes 30) and drives space width and log lines, while FreeType gets
  // the exact size in 26.6 fixed point (30.7 * 64 = 1964).
  size_ = static_cast<int>(size);
  colour_ = colour;
  borderColour_ = borderColour;
  border_ = border;
  shadow_ = shadow;
  borderSize_ = borderSize;
  shadowOffset_ = shadowOffset;
  FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size * 64.0f), 0, 0);

  // Renders the 95 printable ASCII glyphs, which sets lineHeight_ to the tallest of their images
  // plus one.
  for (uint32_t code = kFirstPrintable; code <= kLastPrintable; ++code) RenderGlyph(code);
  return true;
}

// The reference may not outlive the next render: a full atlas clears glyphs_, which is why
// DrawText copies the result.
const TGlyph& TFreetypeFont::GetGlyph(uint32_t codePoint) {
  static const TGlyph kNone;
  if (!loaded_) return kNone;
  auto found = glyphs_.find(codePoint);
  if (found != glyphs_.end()) return found->second;
  RenderGlyph(codePoint);
  found = glyphs_.find(codePoint);
  return found != glyphs_.end() ? found->second : kNone;
}

// Reads the bitmap made by FT_LOAD_RENDER. Empty glyphs and pixel modes other than mono and gray
// give a 0x0 image and still succeed.
bool TFreetypeFont::RasterisePlain(TGlyphImage& image) {
  const FT_GlyphSlot slot = face_->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  image.width = static_cast<int>(bitmap.width);
  image.height = static_cast<int>(bitmap.rows);
  image.left = static_cast<int>(slot->metrics.horiBearingX / 64);
  image.top = static_cast<int>(slot->metrics.horiBearingY / 64);
  if (image.width <= 0 || image.height <= 0 || !bitmap.buffer) {
    image.width = image.height = 0;
    return true;
  }
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    image.width = image.height = 0;
    return true;
  }
  const int pitch = std::abs(bitmap.pitch);
  // White RGB with coverage as alpha; the glyph's colour comes from the vertex colour in DrawText.
  image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 255);
  for (int row = 0; row < image.height; ++row) {
    const uint8_t* source = bitmap.buffer + static_cast<size_t>(row) * pitch;
    // Rows are flipped: the bitmap's top row becomes the image's last, so image row 0 is the
    // bottom, as in RasteriseBordered.
    uint8_t* target = &image.rgba[static_cast<size_t>(image.height - 1 - row) * image.width * 4];
    for (int x = 0; x < image.width; ++x) {
      // Mono packs 8 pixels per byte, most significant bit first: x = 10 reads byte 1, bit 5.
      const uint8_t coverage = mono ? ((source[x >> 3] >> (7 - (x & 7))) & 1) * 255 : source[x];
      target[x * 4 + 3] = coverage;
    }
  }
  return true;
}

// Needs an outline, so it answers false for a bitmap glyph or an empty fill. If the stroker or
// glyph copy fails, the glyph is still drawn, without a border.
bool TFreetypeFont::RasteriseBordered(TGlyphImage& image) {
  const FT_GlyphSlot slot = face_->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  std::vector<TSpan> fill;
  std::vector<TSpan> stroke;
  RenderSpans(&slot->outline, fill);

  FT_Stroker stroker = nullptr;
  FT_Glyph glyph = nullptr;
  if (FT_Stroker_New(Library(), &stroker) == 0) {
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(borderSize_ * 64.0f), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    if (FT_Get_Glyph(slot, &glyph) == 0) {
      // Strokes only the outer border and replaces the copied glyph with it (destroy = true), so
      // FT_Done_Glyph then frees the stroked outline.
      if (FT_Glyph_StrokeBorder(&glyph, stroker, false, true) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        RenderSpans(&reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, stroke);
      FT_Done_Glyph(glyph);
    }
    FT_Stroker_Done(stroker);
  }
  if (fill.empty()) return false;

  // Box over fill and border spans together, with right and top one past the last covered column
  // and row.
  int left = INT_MAX, right = INT_MIN, bottom = INT_MAX, top = INT_MIN;
  for (const auto* list : {&fill, &stroke})
    for (const TSpan& s : *list) {
      left = std::min(left, s.x);
      right = std::max(right, s.x + s.length + 1);
      bottom = std::min(bottom, s.y);
      top = std::max(top, s.y + 1);
    }
  image.width = right - left;
  image.height = top - bottom;
  // The border reaches past the outline on every side: the image is placed
  // by its own box, so the fill stays where a plain glyph would be.
  image.left = left;
  // Span y counts upward from the baseline, so top plays the role of horiBearingY, and row y -
  // bottom puts the lowest span in image row 0.
  image.top = top;
  image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);

  auto forEachPixel = [&](const std::vector<TSpan>& spans, auto paint) {
    for (const TSpan& s : spans)
      for (int i = 0; i < s.length; ++i) {
        const int x = s.x - left + i;
        const int y = s.y - bottom;
        if (x < 0 || x >= image.width || y < 0 || y >= image.height) continue;
        paint(&image.rgba[(static_cast<size_t>(y) * image.width + x) * 4], s.coverage);
      }
  };
  // The border is painted first with coverage as alpha. The fill then moves each channel toward
  // the fill colour by coverage / 255 and adds its coverage to alpha, capped: border alpha 200
  // under fill coverage 100 gives 255, with the colour about 39% of the way to the fill.
  forEachPixel(stroke, [&](uint8_t* p, int coverage) {
    p[0] = borderColour_ & 255;
    p[1] = (borderColour_ >> 8) & 255;
    p[2] = (borderColour_ >> 16) & 255;
    p[3] = static_cast<uint8_t>(coverage);
  });
  const int fillRgb[3] = {colour_ & 255, (colour_ >> 8) & 255, (colour_ >> 16) & 255};
  forEachPixel(fill, [&](uint8_t* p, int coverage) {
    for (int c = 0; c < 3; ++c)
      p[c] = static_cast<uint8_t>(static_cast<float>(p[c]) +
                                  static_cast<float>(fillRgb[c] - p[c]) * static_cast<float>(coverage) / 255.0f);
    p[3] = static_cast<uint8_t>(std::min(255, p[3] + coverage));
  });
  return true;
}

// Queued quads sample the atlas texels, so they must be drawn before those texels are overwritten.
void TFreetypeFont::FlushQuads() {
  if (quads_.IsEmpty()) return;
  atlas_.Bind();
  quads_.Draw();
  quads_.Clear();
}

// An empty image succeeds with an empty place, and one larger than the atlas fails without a
// reset. A full atlas is reset and tried once more, which drops every cached glyph.
bool TFreetypeFont::PlaceImage(const TGlyphImage& image, TRect& place) {
  place = {};
  if (image.width <= 0 || image.height <= 0) return true;
  if (image.width > kAtlasSize || image.height > kAtlasSize) return false;  // would never fit
  place = atlas_.AddImage(image.width, image.height, image.rgba.data());
  if (place.width > 0) return true;
  // Full: draw what was queued from the old texels, then start afresh. The
  // glyphs still needed are rendered again as they are asked for.
  FlushQuads();
  atlas_.Reset();
  glyphs_.clear();
  ++atlasResets_;
  LOG_MSG("Glyph atlas of a font of size %d is full; it is emptied and filled anew", size_);
  place = atlas_.AddImage(image.width, image.height, image.rgba.data());
  return place.width > 0;
}

bool TFreetypeFont::RenderGlyph(uint32_t codePoint) {
  if (!loaded_) return false;
  // A bordered font needs the outline for stroking; a plain one needs FreeType's rendered bitmap.
  const FT_Int32 flags = border_ ? FT_LOAD_NO_BITMAP : FT_LOAD_RENDER;
  if (FT_Load_Char(face_, codePoint, flags) != 0) {
    // The failure is cached as an empty glyph, so the code point is not loaded again on every
    // draw.
    glyphs_[codePoint] = TGlyph{};
    return false;
  }
  const FT_Glyph_Metrics& metrics = face_->glyph->metrics;
  TGlyph glyph;
  glyph.code = codePoint;

  TGlyphImage image;
  if (border_ && !RasteriseBordered(image)) {
    // Nothing to fill (a space): no image and no advance.
    glyphs_[codePoint] = glyph;
    return true;
  }
  if (!border_) RasterisePlain(image);

  TRect place;
  if (!PlaceImage(image, place)) {
    LOG_WARN("A glyph of %dx%d pixels does not fit the glyph atlas; it is not drawn", image.width, image.height);
    image.width = image.height = 0;
  }
  glyph.left = place.x;
  // A space's rectangle is widened to the space width; DrawText never draws it as a glyph.
  glyph.right = codePoint == ' ' ? place.x + SpaceWidth(size_) : place.x + image.width;
  glyph.top = place.y;
  glyph.bottom = place.y + image.height;
  glyph.bearingX = image.left;
  glyph.bearingY = image.top;
  glyph.advance = static_cast<int32_t>(metrics.horiAdvance / 64);
  // Stored after PlaceImage, so after an atlas reset this glyph is the first entry of the fresh
  // cache.
  glyphs_[codePoint] = glyph;
  lineHeight_ = std::max(lineHeight_, image.height + 1);
  return true;
}

void TFreetypeFont::DrawText(int x, int y, std::string_view text, int scale, std::vector<TRect>* rects, bool draw) {
  // scale is a percentage: 150 draws at 1.5 times the rendered size.
  const float f = static_cast<float>(scale) / 100.0f;
  const float atlasWidth = static_cast<float>(atlas_.GetWidth());
  const float atlasHeight = static_cast<float>(atlas_.GetHeight());
  // Without a texture, text is still laid out and its rectangles are reported.
  draw = draw && atlas_.GetName() != 0;
  float baseline = static_cast<float>(lineHeight_) * f + static_cast<float>(y);
  int pen = x;
  const uint8_t alpha = ToByte(alpha_);
  const uint8_t colour[4] = {static_cast<uint8_t>(colour_ & 255), static_cast<uint8_t>((colour_ >> 8) & 255),
                             static_cast<uint8_t>((colour_ >> 16) & 255), alpha};
  const uint8_t shadowColour[4] = {0, 0, 0, alpha};
  const int space = SpaceWidth(size_);

  const char* cursor = text.data();
  const char* const end = cursor + text.size();
  while (cursor < end) {
    const uint32_t code = NextCodePoint(cursor, end);
    if (code == '\n') {
      baseline += static_cast<float>(lineHeight_) * f;
      pen = x;
      continue;
    }
    if (code == ' ' || code == '\t') {
      const int width = code == ' ' ? space : kTabSpaces * space;
      // Character rectangles use the unscaled width and line height, while the pen moves by the
      // scaled width.
      if (rects) rects->push_back({pen, static_cast<int>(baseline) - kRectRise, width, lineHeight_});
      pen = static_cast<int>(static_cast<float>(width) * f + static_cast<float>(pen));
      continue;
    }
    const TGlyph g = GetGlyph(code);  // a copy: a full atlas may drop the cache
    if (draw && g.right > g.left && g.bottom > g.top) {
      const float bearingX = static_cast<float>(g.bearingX) * f;
      const float bearingY = static_cast<float>(g.bearingY) * f;
      const float left = static_cast<float>(static_cast<int>(bearingX + static_cast<float>(pen)));
      const float right = static_cast<float>(
          static_cast<int>(static_cast<float>(g.right - g.left) * f + static_cast<float>(pen) + bearingX));
      const float top = static_cast<float>(static_cast<int>(baseline - bearingY));
      const float bottom =
          static_cast<float>(static_cast<int>(static_cast<float>(g.bottom - g.top) * f + baseline - bearingY));
      const float sLeft = static_cast<float>(g.left) / atlasWidth;
      const float sRight = sLeft + static_cast<float>(g.right - g.left) / atlasWidth;
      const float tFirst = static_cast<float>(g.top) / atlasHeight;
      const float tLast = tFirst + static_cast<float>(g.bottom - g.top) / atlasHeight;
      // Image row 0 is the glyph's bottom, so the screen-top corners take tLast and the bottom
      // corners tFirst.
      const float uv[8] = {sLeft, tLast, sRight, tLast, sRight, tFirst, sLeft, tFirst};
      if (shadow_) {
        const float dx = static_cast<float>(shadowOffset_.x) * f;
        const float dy = static_cast<float>(shadowOffset_.y) * f;
        // The shadow is queued before the glyph, in black with the same alpha and shifted by the
        // scaled offset.
        quads_.Add(atlas_.GetName(),
                   {left + dx, top + dy, right + dx, top + dy, right + dx, bottom + dy, left + dx, bottom + dy}, uv,
                   shadowColour);
      }
      quads_.Add(atlas_.GetName(), {left, top, right, top, right, bottom, left, bottom}, uv, colour);
    }
    // A rectangle is reported for every glyph, drawn or not, so measuring with draw off gives the
    // same rectangles.
    if (rects) rects->push_back({pen, static_cast<int>(baseline) - kRectRise, g.advance, lineHeight_});
    pen = static_cast<int>(static_cast<float>(g.advance) * f + static_cast<float>(pen));
  }
  FlushQuads();
}

void TFreetypeFont::DrawString(int x, int y, std::string_view text, int scale, std::vector<TRect>* rects,
                               bool draw) {
  if (!loaded_) return;
  DrawText(x, y, text, scale, rects, draw);
}

// Widths are unscaled, unlike DrawText at a scale other than 100.
int TFreetypeFont::Advance(uint32_t codePoint) {
  // Spaces and tabs are drawn by these widths, not by their glyphs (a
  // bordered font's space has no advance at all), so they are measured so.
  if (codePoint == ' ') return SpaceWidth(size_);
  if (codePoint == '\t') return kTabSpaces * SpaceWidth(size_);
  return GetGlyph(codePoint).advance;
}

int TFreetypeFont::TextWidth(std::string_view text) {
  int width = 0;
  const char* cursor = text.data();
  const char* const end = cursor + text.size();
  while (cursor < end) width += Advance(NextCodePoint(cursor, end));
  return width;
}

int TFreetypeFont::StringWidth(std::string_view text) { return loaded_ ? TextWidth(text) : 0; }

void TFreetypeFont::DrawTextWithLineNumbers(int x, int y, int bottom, const std::vector<std::string>& lines,
                                            int lineCount, std::vector<TRect>* rects, bool draw) {
  if (!loaded_) return;
  std::string gutterTemplate = "00";
  // The gutter holds one digit more than two for each power of ten up to lineCount: 99 gives "00",
  // 100 gives "000", 1500 gives "0000". A long long keeps the power from overflowing near INT_MAX.
  for (long long power = 100; power <= lineCount; power *= 10) gutterTemplate += '0';
  const int gutter = TextWidth(gutterTemplate);
  // Only the number 1 is drawn, right-aligned two digit widths into the gutter.
  DrawText(x + gutter - 2 * TextWidth("0"), y, "1", 100, rects, draw);
  const int count = std::min<int>(lineCount, static_cast<int>(lines.size()));
  // Lines are drawn at 100% until y passes bottom. Lines at y <= 0 are skipped but still move y
  // down one line height.
  for (int i = 0; i < count && y <= bottom; ++i) {
    if (y > 0) DrawText(x + gutter, y, lines[i], 100, rects, draw);
    y += lineHeight_;
  }
}
