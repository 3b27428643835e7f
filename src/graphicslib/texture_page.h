// Texture pages: the few large square OpenGL textures that every picture is
// packed into, and the part records that say where a piece of a sprite lies
// in a page. Pages are addressed by their index in the renderer's page list;
// a page without texture is an empty slot the next placement reuses.
#pragma once

#include <cstdint>
#include <memory>

#include "graphicslib/rect_packer.h"

// One OpenGL texture made by the renderer.
struct TGLTexture {
  unsigned int name = 0;
  int width = 0;
  int height = 0;
  int bytesPerTexel = 0;
};

// Which neighbours of the same sprite a part overlaps by one pixel.
enum TTexturePartEdge : uint8_t {
  kEdgeLeft = 1,
  kEdgeRight = 2,
  kEdgeTop = 4,
  kEdgeBottom = 8,
};

// One rectangle of a sprite in one page.
struct TTexturePart {
  // In the sprite's own pixels, overlap included; right and bottom exclusive.
  int sourceLeft = 0;
  int sourceTop = 0;
  int sourceRight = 0;
  int sourceBottom = 0;
  // Where the part's first texel lies in the page.
  float pageX = 0;
  float pageY = 0;
  // The reserved area in the page; right and bottom inclusive, so it is one
  // texel wider and taller than the source area: that is the transparent gap.
  int pageLeft = 0;
  int pageTop = 0;
  int pageRight = 0;
  int pageBottom = 0;
  int pageIndex = 0;
  uint8_t edgeFlags = 0;

  TRect ReservedArea() const { return {pageLeft, pageTop, pageRight - pageLeft + 1, pageBottom - pageTop + 1}; }
  TRect SourceRect() const { return {sourceLeft, sourceTop, sourceRight - sourceLeft, sourceBottom - sourceTop}; }
};

struct TTexturePage {
  explicit TTexturePage(int pageSize) : packer(pageSize, pageSize) {}

  std::unique_ptr<TGLTexture> texture;  // none marks an empty slot
  float width = 0;
  float height = 0;
  int usedTexels = 0;
  int bytesPerTexel = 0;
  TRectPacker packer;

  double FillRatio() const {
    const double area = static_cast<double>(width) * height;
    return area > 0 ? usedTexels / area : 0.0;
  }
};
