// A renderer without OpenGL for the page-packing logic: texture names are
// counted, uploads and draw calls are recorded for the tests to inspect.
#pragma once

#include <cstring>
#include <vector>

#include "graphicslib/graphics_interface.h"
#include "graphicslib/sprite_texture.h"

// Stands in for the renderer: texture creation, deletion, region uploads, filled and outlined
// rectangles and sprite draws are counted or recorded in the public fields below, and every other
// call does nothing or answers false or null.
class TFakeGraphics : public TGraphicsInterface {
 public:
  // One region upload; pageIndex is the page's position in GetTexturePages(), and rgba holds
  // width*height*4 bytes copied from the caller.
  struct TUpload {
    int pageIndex;
    int x, y, width, height;
    std::vector<uint8_t> rgba;
    // The texel at (column, row) of the region.
    const uint8_t* At(int column, int row) const { return rgba.data() + (static_cast<size_t>(row) * width + column) * 4; }
  };
  struct TFill {
    TRect rect;
    int colour;
    float alpha;
  };
  struct TSpriteDraw {
    TRect source;
    TRectF dest;
    int tint;
  };

  // The two zeros go to the base constructor with the texture memory budget, and the page size is
  // set before any page is made.
  explicit TFakeGraphics(int pageSize = 2048, int textureMemoryKB = 1024, TGraphicsStatistics* statistics = nullptr)
      : TGraphicsInterface(textureMemoryKB, 0, 0, statistics) {
    SetTexturePageSize(pageSize);
  }

  void* CreateCanvas(void*) override { return nullptr; }
  void SetWindow(void*, void*) override {}
  bool Init(const TSize&, const TSize&, TRect&) override { return true; }
  bool InitGlew() override { return true; }
  void SetClearColor(int) override {}
  void ResizeScene(const TSize&, const TSize&, TRect&) override {}
  void BeginFrame() override {}
  void EndFrame(bool) override {}
  void Present() override {}
  bool DrawParticleSystem(TParticleSystem*, const TPoint&) override { return false; }
  bool DrawParticleEmitter(TParticleEmitter*, TSpriteTexture*, int, const TPoint&, const TSize&) override {
    return false;
  }
  void DrawSprite(TSpriteTexture*, const TRect& source, const TRectF& dest, float, bool, int tint, int) override {
    sprites.push_back({source, dest, tint});
  }
  void DrawSpriteLightmapped(TSpriteTexture*, const TRect&, const TRectF&, float, bool, TSpriteTexture*,
                             const TPoint&) override {}
  // Only 3 or 4 bytes per texel are accepted; any other size clears the page's texture, answers
  // false and is not counted in created.
  bool CreateTexture(int width, int height, int bytesPerTexel, TTexturePage& page) override {
    if (bytesPerTexel != 3 && bytesPerTexel != 4) {
      page.texture.reset();
      return false;
    }
    // Names count up from 1 because lastName starts at 0 and is incremented first, so the third
    // texture made is named 3.
    page.texture = std::make_unique<TGLTexture>(TGLTexture{++lastName, width, height, bytesPerTexel});
    ++created;
    return true;
  }
  // Only a page that still holds a texture is counted, so deleting the same page twice adds one to
  // deleted.
  void DeleteTexture(TTexturePage& page) override {
    if (page.texture) ++deleted;
    page.texture.reset();
  }
  void EnableMipmapFilter(unsigned int) override {}
  void SetupTexture(int, int, unsigned int) override {}
  bool CaptureScreenTexture(TSpriteTexture*&) override { return false; }
  void SetLineStyle(bool, bool, float, int, uint16_t) override {}
  void FillRect(const TRect& rect, int colour, float alpha) override { fills.push_back({rect, colour, alpha}); }
  void DrawRect(const TRect& rect, int colour, float alpha) override { outlines.push_back({rect, colour, alpha}); }
  void DrawLine(const TPoint&, const TPoint&, int, float) override {}
  void DrawLineStrip(const std::vector<TPoint>&, int, float) override {}
  void DrawPolygon(const std::vector<TPoint>&, int, float) override {}
  void CaptureScreen(bool) override {}
  bool CaptureScreenTo(TPictureMEM&) override { return false; }
  TPictureMEM* GetScreenPicture() override { return nullptr; }
  void ReleaseScreenPicture(bool) override {}
  void DrawMovieFrame(const uint8_t*) override {}
  void CreateMovieTexture(int, int, bool) override {}
  void DeleteMovieTexture() override {}
  bool CheckLastError() override { return false; }

  TTexturePage& Page(int index) { return *GetTexturePages()[index]; }

  std::vector<TUpload> uploads;
  std::vector<TFill> fills;
  // Outlines use the same record as fills, so a test can compare them field by field.
  std::vector<TFill> outlines;
  std::vector<TSpriteDraw> sprites;
  // Name of the most recent texture; 0 until the first one is created.
  unsigned int lastName = 0;
  int created = 0;
  int deleted = 0;

 protected:
  void UploadTextureRegion(const TTexturePage& page, int x, int y, int width, int height,
                           const uint8_t* rgba) override {
    int index = 0;
    while (GetTexturePages()[index].get() != &page) ++index;
    // The copy is width*height*4 bytes, so a 16 by 8 region keeps 512 bytes.
    uploads.push_back({index, x, y, width, height,
                       std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(width) * height * 4)});
  }
};

// Opaque RGBA pixels that differ from their neighbours, so nothing is trimmed.
inline std::vector<uint8_t> PatternPixels(int width, int height) {
  // Red takes the column, green the row and blue their XOR, each cut to 8 bits by the cast, with
  // alpha always 255; the texel at column 3, row 5 is 3, 5, 6, 255.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x ^ y);
      p[3] = 255;
    }
  return pixels;
}
