// The debug console's view of the texture pages: the memory summary and the
// drawing of one page with its parts and free rectangles.
#include <string>

#include "graphicslib/graphics_interface.h"
#include "graphicslib/sprite_texture.h"

// Counts every page in pages_: a page without a texture is counted as unused and adds no bytes.
// The used bytes of each page are its byte size scaled by FillRatio and truncated per page, so the
// average ratio is weighted by page size. The method appends four lines and then an empty one.
void TGraphicsInterface::GetTextureStatistics(std::vector<std::string>& lines) const {
  int usedPages = 0;
  int emptyPages = 0;
  int64_t totalBytes = 0;
  int64_t usedBytes = 0;
  for (const auto& page : pages_) {
    if (!page->texture) {
      ++emptyPages;
      continue;
    }
    ++usedPages;
    // The product is taken in 64 bits. For example, a 2048 by 2048 page at 4 bytes per texel is
    // 16777216 bytes, and several such pages summed quickly pass the int range.
    const int64_t bytes = static_cast<int64_t>(page->width) * static_cast<int64_t>(page->height) * page->bytesPerTexel;
    totalBytes += bytes;
    usedBytes += static_cast<int64_t>(page->FillRatio() * static_cast<double>(bytes));
  }
  // With no textured page, totalBytes stays 0 and the ratio is reported as 0 instead of dividing
  // by zero. For example, 8 MB used of 16 MB gives 50.
  const int fillPercent = totalBytes > 0 ? static_cast<int>(static_cast<double>(usedBytes) / totalBytes * 100) : 0;
  lines.push_back("Total Number Of Used Textures: " + std::to_string(usedPages) + " (Unused: " +
                  std::to_string(emptyPages) + ")");
  // Shifting right by 10 turns bytes into KB, rounding down.
  lines.push_back("Total Needed Texture Size: " + std::to_string(totalBytes >> 10) + " KB");
  lines.push_back("Total Used Texture Size: " + std::to_string(usedBytes >> 10) + " KB");
  lines.push_back("Average Fill Ratio: " + std::to_string(fillPercent) + " %");
  lines.emplace_back();
}

// Returns false and leaves position and text untouched when the index is out of range or the page
// has no texture. Otherwise it draws, in order and shrunk by scale, the page background, the whole
// page texture, the parts of every sprite texture on this page and the packer's free rectangles.
bool TGraphicsInterface::GetTexturePageInfo(int pageIndex, TPoint& position, int backgroundColour,
                                            float backgroundAlpha, std::string& text, float scale, int mouseX,
                                            int mouseY) {
  if (pageIndex < 0 || pageIndex >= static_cast<int>(pages_.size()) || !pages_[pageIndex]->texture) return false;
  // A zero scale would divide by zero below, so zero or negative scales become 1.
  if (scale <= 0) scale = 1;
  const TTexturePage& page = *pages_[pageIndex];
  const float w = page.width;
  const float h = page.height;
  const int x = position.x;
  const int y = position.y;

  // The background reaches one pixel beyond the page on every side. For example, a 512 wide page
  // at scale 2 gets a 257 wide background starting at x - 1.
  FillRect({x - 1, y - 1, static_cast<int>((w + 2) / scale), static_cast<int>((h + 2) / scale)}, backgroundColour,
           backgroundAlpha);

  {
    // A temporary sprite texture with a single part covering the whole page lets DrawSprite show
    // the raw page. The block destroys it as soon as it is drawn.
    TSpriteTexture whole(static_cast<int>(w), static_cast<int>(h));
    TTexturePart part;
    part.sourceRight = part.pageRight = static_cast<int>(w);
    part.sourceBottom = part.pageBottom = static_cast<int>(h);
    part.pageIndex = pageIndex;
    whole.AddPart(part);
    DrawSprite(&whole, {0, 0, static_cast<int>(w), static_cast<int>(h)}, {float(x), float(y), w / scale, h / scale},
               1.0f, false, 0xFFFFFF, -1);
  }

  // Maps page pixels to the screen. At scale 2 with the page drawn at (10, 10), a part at (100,
  // 40) sized 64 by 32 lands at (60, 30) sized 32 by 16.
  auto onScreen = [&](const TRect& r) {
    return TRect{x + static_cast<int>(r.x / scale), y + static_cast<int>(r.y / scale),
                  static_cast<int>(r.width / scale), static_cast<int>(r.height / scale)};
  };
  for (const TSpriteTexture* texture : TSpriteTexture::AllTextures()) {
    for (const TTexturePart& part : texture->Parts()) {
      if (part.pageIndex != pageIndex) continue;
      const TRect r = onScreen(part.ReservedArea());
      // Parts whose texture has a reference count of exactly 1 get a grey fill; all others get a
      // blue fill and a magenta outline.
      if (texture->GetRefCount() == 1) {
        FillRect(r, 0xCCCCCC, 0.5f);
      } else {
        FillRect(r, 0x0000FF, 0.2f);
        DrawRect(r, 0xFF00FF, 1.0f);
      }
    }
  }
  for (const TRect& freeRect : page.packer.FreeRects()) {
    const TRect r = onScreen(freeRect);
    // Only the free rectangle under the mouse is filled; the rest are outlined.
    if (RectContainsPoint(r, TPoint{mouseX, mouseY}))
      FillRect(r, 0x00FFFF, 0.4f);
    else
      DrawRect(r, 0x00FFFF, 0.6f);
  }

  // The next page goes 300 pixels to the right and the unscaled page height down, even when the
  // page was drawn shrunk.
  position = {x + 300, y + static_cast<int>(h)};
  const double ratio = page.FillRatio();
  // Computed in int and truncated to KB before being scaled by the ratio.
  const int pageKB = (static_cast<int>(h) * static_cast<int>(w) * page.bytesPerTexel) >> 10;
  text = "Ratio: " + std::to_string(static_cast<int>(ratio * 100)) + "%, Memory Size: " +
         std::to_string(static_cast<int>(pageKB * ratio)) + "/" + std::to_string(pageKB) + " KB" +
         ", Byte/Texel: " + std::to_string(page.bytesPerTexel);
  return true;
}
