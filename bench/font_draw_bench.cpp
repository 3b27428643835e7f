// Glyphs per second of text drawn through the font manager and the real
// renderer, bitmap and TrueType, beside the same glyph quads drawn as plain
// sprites in the same run: 2,000 glyphs per frame (40 lines of 50), swap
// interval 0. The ratio shows what the text path costs over the sprite path.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchRenderer.h"
#include "datastruct/datagrp.h"
#include "frameRate.h"
#include "graphicslib/freetypeFont.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/paint_control.h"
#include "graphicslib/picture.h"
#include "graphicslib/picture_fixtures.h"
#include "kscommon/cfont.h"
#include "kscommon/fontManager.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/gl_test_window.h"
#include "testsupport/scratch_dir.h"

namespace {
constexpr int kLines = 40;
constexpr int kLineLength = 50;
// 40 lines of 50 letters: 2,000 glyphs per frame, the count every rate is divided by.
constexpr int kGlyphsPerFrame = kLines * kLineLength;
constexpr int kGameWidth = 1024;
constexpr int kGameHeight = 768;
constexpr int kCellWidth = 12;
constexpr int kCellHeight = 16;
constexpr int kLetters = 26;
// Each bitmap glyph advances one cell plus this spacing, 13 px, so a line spans 4 + 50 × 13 = 654
// px, inside the 1024 px game width.
constexpr int kLetterSpacing = 1;
// When this file is absent the scene stays not ready and every benchmark is skipped.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The source rectangle is in texture pixels; the destination is in game pixels.
struct TQuad {
  TRect source;
  TRectF dest;
};

class TScene {
 public:
  // Each early return leaves ready_ false, so RunFrames skips instead of drawing with no renderer.
  TScene() : window_(kGameWidth, kGameHeight) {
    if (!std::filesystem::exists(kDejaVu)) return;
    gfx_ = OpenBenchRenderer(window_, 8192);
    if (!gfx_) return;
    // The font manager and the pictures draw through this installed renderer; the destructor
    // removes it again.
    SetGraphics(gfx_.get());
    view_.InitSize(kGameWidth, kGameHeight);
    view_.SetCurrent();

    for (int line = 0; line < kLines; ++line) {
      std::string text;
      for (int i = 0; i < kLineLength; ++i) text += static_cast<char>('A' + (line * 7 + i * 3) % kLetters);
      lines_.push_back(text);
    }
    MakeFonts();
    BuildBitmapQuads();
    BuildTrueTypeQuads();
    // Ready only when both the sheet's texture and the atlas-sized texture exist.
    ready_ = bitmapTexture_ && atlasTexture_;
  }
  ~TScene() {
    // Only the atlas-sized texture is made here with CreateSpriteTexture, so only it is released
    // here; the sheet's texture belongs to its picture.
    if (atlasTexture_) gfx_->ReleaseSpriteTexture(atlasTexture_);
    // Fonts and picture go while the renderer is still installed, and gfx_, declared before them,
    // is destroyed after them.
    sheet_.reset();
    fonts_.reset();
    SetGraphics(nullptr);
  }

  bool Ready() const { return ready_; }

  // Index 0 is the bitmap font and 1 the TrueType one, in the order passed to CreateFonts; lines
  // sit 18 px apart from y = 4, as in both quad lists.
  void DrawText(int fontIndex) {
    gfx_->BeginFrame();
    fonts_->SelectFontByIndex(fontIndex);
    for (int line = 0; line < kLines; ++line) fonts_->DrawText(lines_[line], 0, {4, 4 + line * 18}, 1.0f);
    gfx_->EndFrame(true);
  }
  void DrawSprites(TSpriteTexture* texture, const std::vector<TQuad>& quads) {
    gfx_->BeginFrame();
    for (const TQuad& q : quads) gfx_->DrawSprite(texture, q.source, q.dest, 1.0f, false, 0xFFFFFF, -1);
    gfx_->EndFrame(true);
  }
  void DrawBitmapSprites() { DrawSprites(bitmapTexture_, bitmapQuads_); }
  void DrawAtlasSprites() { DrawSprites(atlasTexture_, trueTypeQuads_); }

 private:
  void MakeFonts() {
    // A sheet of 26 cells with soft edges, so the glyphs blend like text.
    fixtures::TRgbaImage image{kLetters * kCellWidth, kCellHeight,
                               std::vector<uint8_t>(kLetters * kCellWidth * kCellHeight * 4)};
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < image.width; ++x) {
        uint8_t* p = image.At(x, y);
        p[0] = static_cast<uint8_t>(x * 3), p[1] = static_cast<uint8_t>(y * 15), p[2] = 200;
        // Alpha is 64 on each cell's first column and the top row, 255 elsewhere: x = 12 is the
        // first column of cell 1. The red value wraps as a byte, so x = 100 gives 44.
        p[3] = static_cast<uint8_t>(x % kCellWidth == 0 || y == 0 ? 64 : 255);
      }
    const std::filesystem::path sheetPath = dir_ / "sheet.png";
    // Written as a PNG so the sprite loads from a file, as a project's font does.
    WriteBytes(sheetPath, fixtures::EncodePng(image, PNG_COLOR_TYPE_RGBA, 8, false));

    using namespace xmlname;
    TObjectHandle bitmap = project_.CreateObject(eFonts, project_.GetGameObject(), GameFontLinks);
    TSprite sprite(sheetPath);
    sprite.SetTransparency(eTransparencyAlpha, 0);
    bitmap.SetSprite(FontSprite, sprite, kWriteOnChange);
    TVRect letters;
    std::string alphabet;
    for (int i = 0; i < kLetters; ++i) {
      // Cell i lies at x = i × 12; the alphabet below matches each letter to the rectangle at its
      // position.
      letters.push_back({i * kCellWidth, 0, kCellWidth, kCellHeight});
      alphabet += static_cast<char>('A' + i);
    }
    bitmap.SetVRect(FontLetters, letters, kWriteOnChange);
    bitmap.SetString(FontAlphabet, alphabet, kWriteOnChange);
    bitmap.SetInt(FontLetterSpacing, kLetterSpacing, kWriteOnChange);

    TObjectHandle trueType = project_.CreateObject(eFonts, project_.GetGameObject(), GameFontLinks);
    trueType.SetBool(FontTrueTypeFont, true, kWriteOnChange);
    trueType.SetPath(FontTrueTypeFontPath, kDejaVu, kWriteOnChange);
    trueType.SetFloat(FontSize, 16.0f, kWriteOnChange);
    trueType.SetBool(FontBorder, false, kWriteOnChange);
    trueType.SetBool(FontShadow, false, kWriteOnChange);

    fonts_ = std::make_unique<TFontManager>();
    fonts_->CreateFonts({bitmap, trueType});
    // The same picture as the font's: it shares the font's texture.
    sheet_ = std::make_unique<TPictureIO>(sprite, false);
    sheet_->EnsureLoaded();
    bitmapTexture_ = sheet_->GetSpriteTexture();
  }

  void BuildBitmapQuads() {
    for (int line = 0; line < kLines; ++line) {
      float x = 4;
      for (const char c : lines_[line]) {
        // Every letter is a capital, so cell is always 0 to 25.
        const int cell = c - 'A';
        bitmapQuads_.push_back({{cell * kCellWidth, 0, kCellWidth, kCellHeight},
                                {x, 4.0f + line * 18.0f, kCellWidth, kCellHeight}});
        // The same spacing as FontLetterSpacing, so the quads follow the bitmap font's pen.
        x += kCellWidth + kLetterSpacing;
      }
    }
  }

  // Glyph quads where the TrueType font puts them, drawn from a sprite
  // texture as large as its atlas with the atlas's source rectangles.
  void BuildTrueTypeQuads() {
    int index = 1;
    fonts_->SelectFontByIndex(index);
    TFreetypeFont& face = *fonts_->GetCurrentFont()->GetTrueTypeFont();
    const int side = TFreetypeFont::kAtlasSize;
    // Opaque white pixels of the atlas's size: only the quads' rectangles matter, not the picture
    // in them.
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4, 255);
    if (!gfx_->CreateSpriteTexture(atlasTexture_, pixels.data(), side, side, 4, side * 4, true)) {
      // A null texture makes the scene not ready.
      atlasTexture_ = nullptr;
      return;
    }
    for (int line = 0; line < kLines; ++line) {
      int pen = 4;
      // Glyph tops are measured up from this baseline by bearingY.
      const float baseline = 4.0f + line * 18.0f + face.GetLineHeight();
      for (const char c : lines_[line]) {
        const TGlyph g = face.GetGlyph(static_cast<uint32_t>(c));
        const TRect source{g.left, g.top, g.right - g.left, g.bottom - g.top};
        trueTypeQuads_.push_back({source, {static_cast<float>(pen + g.bearingX), baseline - g.bearingY,
                                           static_cast<float>(source.width), static_cast<float>(source.height)}});
        // The pen moves by each glyph's advance, in whole pixels, starting at x = 4.
        pen += g.advance;
      }
    }
  }

  // Declared first, so the window exists before the constructor opens the renderer on it and
  // outlives every member below.
  TGLTestWindow window_;
  TScratchDir dir_;
  std::unique_ptr<TGraphicsOGL> gfx_;
  TPaintControl view_;
  TKestrovaneGame project_;
  std::unique_ptr<TFontManager> fonts_;
  std::unique_ptr<TPictureIO> sheet_;
  TSpriteTexture* bitmapTexture_ = nullptr;
  TSpriteTexture* atlasTexture_ = nullptr;
  std::vector<std::string> lines_;
  std::vector<TQuad> bitmapQuads_;
  std::vector<TQuad> trueTypeQuads_;
  bool ready_ = false;
};

TScene& Scene() {
  // Built by the first benchmark that runs and kept until program exit for the others.
  static TScene scene;
  return scene;
}

// Written by RunFrames and read by main; 0 means that benchmark did not run or was skipped.
double bitmapRate = 0, bitmapSpriteRate = 0, trueTypeRate = 0, trueTypeSpriteRate = 0;

template <typename Draw>
void RunFrames(benchmark::State& state, Draw draw, double& rate) {
  TScene& scene = Scene();
  if (!scene.Ready()) {
    state.SkipWithError("no OpenGL window, or the DejaVu font is not installed");
    return;
  }
  // The rate returned for kGlyphsPerFrame glyphs per frame is kept for the ratios main prints.
  rate = TimeFrames(state, [&] { draw(scene); }, kGlyphsPerFrame, "glyphs/s");
}

void BM_BitmapFontText(benchmark::State& state) {
  RunFrames(state, [](TScene& s) { s.DrawText(0); }, bitmapRate);
}
void BM_BitmapGlyphsAsSprites(benchmark::State& state) {
  RunFrames(state, [](TScene& s) { s.DrawBitmapSprites(); }, bitmapSpriteRate);
}
void BM_TrueTypeText(benchmark::State& state) {
  RunFrames(state, [](TScene& s) { s.DrawText(1); }, trueTypeRate);
}
void BM_TrueTypeGlyphsAsSprites(benchmark::State& state) {
  RunFrames(state, [](TScene& s) { s.DrawAtlasSprites(); }, trueTypeSpriteRate);
}

// Real time is used because the frames' work is largely the driver's and the GPU's, not this
// thread's CPU time.
BENCHMARK(BM_BitmapGlyphsAsSprites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BitmapFontText)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TrueTypeGlyphsAsSprites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TrueTypeText)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Printed only when both sides ran: 400,000 glyphs/s as text against 800,000 as sprites gives
  // 0.50.
  if (bitmapRate > 0 && bitmapSpriteRate > 0)
    std::printf("Bitmap font %.0f glyphs/s, as sprites %.0f glyphs/s, ratio %.2f\n", bitmapRate, bitmapSpriteRate,
                bitmapRate / bitmapSpriteRate);
  if (trueTypeRate > 0 && trueTypeSpriteRate > 0)
    std::printf("TrueType font %.0f glyphs/s, as sprites %.0f glyphs/s, ratio %.2f\n", trueTypeRate,
                trueTypeSpriteRate, trueTypeRate / trueTypeSpriteRate);
  benchmark::Shutdown();
  // Always succeeds; the ratios are printed to be read, not checked.
  return 0;
}
