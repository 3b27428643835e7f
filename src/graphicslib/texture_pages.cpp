// Placing sprites into texture pages: trimming, cutting a sprite into parts
// that each fit a page (with a one-pixel overlap between neighbours and a
// transparent one-texel gap around each part), uploading, and giving the
// page areas back when a texture is released.
#include "graphicslib/graphics_interface.h"

#include <algorithm>
#include <cstring>

#include "baselib/log.h"
#include "graphicslib/sprite_texture.h"
#include "graphicslib/sprite_trim.h"

namespace {
// Pages this full are not searched at all, and below the second limit a page
// may still take a clipped part into its largest hole.
constexpr double kPageFullRatio = 0.99;
constexpr double kSpillFillRatio = 0.98;
// A hole worth spilling into: big against the part and big in itself.
constexpr double kSpillMinShare = 0.3;
constexpr int kSpillMinArea = 10000;
constexpr int kSpillMinSide = 100;

constexpr const char* kPreallocatedExhausted =
    "Preallocated textures are used but no free texture was found. You should increase the preallocated "
    "textures.";
}  // namespace

// The first page without a texture is reused, with its packer and count reset; otherwise a page is
// appended. Pages are never removed here, so returned indices stay valid.
int TGraphicsInterface::TakeEmptyPageSlot() {
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (!pages_[i]->texture) {
      // An empty slot holds nothing any more: start its packing afresh.
      pages_[i]->packer.Init(texturePageSize_, texturePageSize_);
      pages_[i]->usedTexels = 0;
      return static_cast<int>(i);
    }
  }
  pages_.push_back(std::make_unique<TTexturePage>(texturePageSize_));
  return static_cast<int>(pages_.size() - 1);
}

// k and l are both input and output. The first page with the same texel size that accepts the part
// wins; pages are not compared against each other. Example of a spill: a 600×400 part and a
// 300×500 hole. The hole area of 150000 passes 0.3 × 240000, 10000 and both sides over 100. So k
// becomes 300 with clippedX set, and l stays 400.
bool TGraphicsInterface::ReservePageArea(int& k, int& l, int bytesPerTexel, bool keepWhole, bool& clippedX,
                                         bool& clippedY, TRect& corner, int& pageIndex) {
  clippedX = clippedY = false;
  for (size_t i = 0; i < pages_.size(); ++i) {
    TTexturePage& page = *pages_[i];
    if (!page.texture || page.bytesPerTexel != bytesPerTexel) continue;
    const double fill = page.FillRatio();
    if (fill >= kPageFullRatio) continue;
    TRect found = page.packer.FindPositionBestLongSideFit(k, l);
    if (found.width == 0 && !keepWhole && fill < kSpillFillRatio) {
      const TRect hole = page.packer.GetLargestFreeRect();
      const double holeArea = static_cast<double>(hole.width) * hole.height;
      if (holeArea > kSpillMinShare * k * l && holeArea > kSpillMinArea && hole.width > kSpillMinSide &&
          hole.height > kSpillMinSide) {
        if (k > hole.width) {
          k = hole.width;
          clippedX = true;
        }
        if (l > hole.height) {
          l = hole.height;
          clippedY = true;
        }
        found = {hole.x, hole.y, k, l};
      }
    }
    if (found.width == 0) continue;
    page.packer.PlaceRect(found);
    // The reserved area includes the part's one-texel gap, so usedTexels counts it as well.
    page.usedTexels += k * l;
    corner = found;
    pageIndex = static_cast<int>(i);
    return true;
  }

  if (preallocated_) LOG_WARN("%s", kPreallocatedExhausted);
  pageIndex = TakeEmptyPageSlot();
  TTexturePage& page = *pages_[pageIndex];
  // On failure the slot is left without a texture, so the next TakeEmptyPageSlot reuses it.
  if (!CreateTexture(texturePageSize_, texturePageSize_, bytesPerTexel, page)) return false;
  // The caller has already limited k and l to the page size, so the part always fits at the origin
  // of a new page.
  page.usedTexels = k * l;
  corner = {0, 0, k, l};
  page.packer.PlaceRect(corner);
  page.width = page.height = static_cast<float>(texturePageSize_);
  page.bytesPerTexel = bytesPerTexel;
  return true;
}

bool TGraphicsInterface::FindSprite(int width, int height, int bytesPerTexel, TSpriteTexture* texture,
                                    bool keepWhole, const uint8_t* pixels, int stride) {
  TSpriteTrim trim;
  trim.width = width;
  trim.height = height;
  // Trimming runs only for RGBA pixels that can be read, and never when keepWhole is set.
  if (bytesPerTexel == 4 && width > 0 && height > 0 && !keepWhole && pixels) {
    trim = TrimSprite(pixels, width, height, stride);
    texture->SetUniform(trim.uniform);
  }
  texture->SetSize(0);
  // A picture trimmed to nothing, or one with zero size, succeeds with no parts and size 0.
  if (trim.width <= 0 || trim.height <= 0) return true;

  // On any failure every part placed so far is given back, so no page area stays reserved for this
  // texture.
  auto giveBack = [&] {
    for (const TTexturePart& placed : texture->Parts()) FreeTexturePart(placed);
    texture->ClearParts();
    texture->SetSize(0);
    return false;
  };

  const int pageSize = texturePageSize_;
  // This packer over the trimmed sprite serves as a to-do list. Each part marks the region it
  // covers, and the loop ends when no free rectangle is left.
  TRectPacker area(trim.width, trim.height);
  int64_t bytes = 0;
  while (!area.FreeRects().empty()) {
    const TRect r = area.FreeRects().front();
    // The extra 3 is one overlap column on each side plus the gap. Example: a sprite 300 wide with
    // 256 pages. The first part gets k = 255 with no left neighbour, so columns = 253 and the
    // source is 0..254. The next starts at x 253 with k = 49 and no right neighbour, so columns =
    // 47 and the source is 252..300.
    int k = std::min(pageSize, r.width + 3);
    int l = std::min(pageSize, r.height + 3);
    bool right = true, bottom = true, left = true, top = true;
    if (r.x + k >= trim.width) {
      --k;
      right = false;
    }
    if (r.y + l >= trim.height) {
      --l;
      bottom = false;
    }
    if (r.x == 0) {
      --k;
      left = false;
    }
    if (r.y == 0) {
      --l;
      top = false;
    }

    bool clippedX = false, clippedY = false;
    TRect corner;
    int pageIndex = -1;
    if (!ReservePageArea(k, l, bytesPerTexel, keepWhole, clippedX, clippedY, corner, pageIndex)) return giveBack();
    // A clipped part leaves the rest of its region in the to-do list, so it gains a neighbour on
    // that side.
    right = right || clippedX;
    bottom = bottom || clippedY;

    // columns and rows are the new texels this part covers: the page area minus the gap and the
    // overlap texels.
    const int columns = k - 1 - (right ? 1 : 0) - (left ? 1 : 0);
    const int rows = l - 1 - (bottom ? 1 : 0) - (top ? 1 : 0);
    TTexturePart part;
    part.pageLeft = corner.x;
    part.pageTop = corner.y;
    part.pageRight = corner.x + k - 1;
    part.pageBottom = corner.y + l - 1;
    part.pageIndex = pageIndex;
    // Example: with 3-texel pages, an interior part has k = 3, so columns = 3 − 1 − 1 − 1 = 0.
    if (columns <= 0 || rows <= 0) {
      // Pages this small cannot hold a part with its gap and overlaps.
      LOG_ERR("Texture page size %d is too small for sprite parts", pageSize);
      // The area just reserved is not yet in Parts, so giveBack would miss it; it is freed here.
      FreeTexturePart(part);
      return giveBack();
    }
    // Only the new texels are marked done. The overlap texels stay in the to-do list and become a
    // neighbour's own columns.
    area.PlaceRect({r.x, r.y, columns, rows});
    part.sourceLeft = r.x - (left ? 1 : 0) + trim.left;
    part.sourceTop = r.y - (top ? 1 : 0) + trim.top;
    part.sourceRight = r.x + columns + (right ? 1 : 0) + trim.left;
    part.sourceBottom = r.y + rows + (bottom ? 1 : 0) + trim.top;
    part.pageX = static_cast<float>(corner.x);
    part.pageY = static_cast<float>(corner.y);
    part.edgeFlags = static_cast<uint8_t>((left ? kEdgeLeft : 0) | (right ? kEdgeRight : 0) |
                                          (top ? kEdgeTop : 0) | (bottom ? kEdgeBottom : 0));
    texture->AddPart(part);
    // The right minus left difference is (k − 1) × (l − 1): the part's source texels without the
    // gap, times bytes per texel.
    bytes += static_cast<int64_t>(part.pageRight - part.pageLeft) * (part.pageBottom - part.pageTop) * bytesPerTexel;
  }
  // SetSize takes an int, so a total above INT32_MAX fails and gives every part back.
  if (bytes > INT32_MAX) {
    LOG_ERR("Sprite texture of %dx%d needs too much texture memory", width, height);
    return giveBack();
  }
  texture->SetSize(static_cast<int>(bytes));
  return true;
}

// Textures created without pixels get a whole new page of their own, sized exactly to the request
// and never shared.
bool TGraphicsInterface::FindSpritePart(int width, int height, int bytesPerTexel, TTexturePart& part) {
  if (preallocated_) LOG_WARN("%s", kPreallocatedExhausted);
  const int pageIndex = TakeEmptyPageSlot();
  TTexturePage& page = *pages_[pageIndex];
  if (!CreateTexture(width, height, bytesPerTexel, page)) return false;
  page.packer.PlaceRect({0, 0, width, height});
  page.width = static_cast<float>(width);
  page.height = static_cast<float>(height);
  page.bytesPerTexel = bytesPerTexel;
  page.usedTexels = width * height;
  part = TTexturePart{};
  part.sourceRight = width;
  part.sourceBottom = height;
  part.pageRight = width;
  part.pageBottom = height;
  part.pageIndex = pageIndex;
  return true;
}

void TGraphicsInterface::FreeTexturePart(const TTexturePart& part) {
  // An index outside the list, such as −1 on a part never placed, is ignored.
  if (part.pageIndex < 0 || part.pageIndex >= static_cast<int>(pages_.size())) return;
  TTexturePage& page = *pages_[part.pageIndex];
  const TRect area = part.ReservedArea();
  page.packer.FreeRect(area);
  page.usedTexels -= area.width * area.height;
  // A page whose fill reaches zero loses its texture and becomes an empty slot for
  // TakeEmptyPageSlot.
  if (page.FillRatio() <= 0 && page.texture) DeleteTexture(page);
}

void TGraphicsInterface::ResetTexturePages() {
  // Only the packers are cleared; textures and usedTexels stay as they are.
  for (auto& page : pages_) page->packer.Clear();
}

void TGraphicsInterface::PreallocateTextures(int count) {
  if (count < 1) return;
  // From here on, each time a new page is needed it logs kPreallocatedExhausted. Preallocated
  // pages are full-size RGBA.
  preallocated_ = true;
  for (int i = 0; i < count; ++i) {
    auto page = std::make_unique<TTexturePage>(texturePageSize_);
    page->width = page->height = static_cast<float>(texturePageSize_);
    page->bytesPerTexel = 4;
    CreateTexture(texturePageSize_, texturePageSize_, 4, *page);
    pages_.push_back(std::move(page));
  }
}

int TGraphicsInterface::GetTextureId(const TSpriteTexture* texture) {
  if (!texture || texture->Parts().empty()) return -1;
  const int index = texture->Parts().front().pageIndex;
  // The id is the page texture of the first part, or −1 when there are no parts or that slot has
  // no texture.
  if (index < 0 || index >= static_cast<int>(pages_.size()) || !pages_[index]->texture) return -1;
  return static_cast<int>(pages_[index]->texture->name);
}

void TGraphicsInterface::UploadPart(const TTexturePart& part, const uint8_t* pixels, int stride) {
  const int k = part.pageRight - part.pageLeft + 1;
  const int l = part.pageBottom - part.pageTop + 1;
  // A part not at the page's left or top edge also writes the texel column or row before it. That
  // texel is the gap of the area lying left of or above it.
  const bool gapLeft = part.pageLeft > 0;
  const bool gapTop = part.pageTop > 0;
  const int regionWidth = k + (gapLeft ? 1 : 0);
  const int regionHeight = l + (gapTop ? 1 : 0);
  const size_t rowBytes = static_cast<size_t>(regionWidth) * 4;
  uint8_t* region = UploadBuffer(rowBytes * regionHeight);

  uint8_t* row = region;
  if (gapTop) {
    std::memset(row, 0, rowBytes);
    row += rowBytes;
  }
  const size_t copyBytes = static_cast<size_t>(part.sourceRight - part.sourceLeft) * 4;
  // Each row holds an optional gap texel, then the k − 1 source texels, and then the zeroed right
  // gap.
  for (int y = part.sourceTop; y < part.sourceBottom; ++y, row += rowBytes) {
    uint8_t* out = row;
    if (gapLeft) {
      std::memset(out, 0, 4);
      out += 4;
    }
    std::memcpy(out, pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(part.sourceLeft) * 4, copyBytes);
    std::memset(out + copyBytes, 0, row + rowBytes - (out + copyBytes));
  }
  // After the l − 1 source rows, the final row is the part's own bottom gap.
  std::memset(row, 0, rowBytes);

  // When a gap row or column was prepended, the region starts one texel up or left of the reserved
  // area.
  UploadTextureRegion(*pages_[part.pageIndex], std::max(part.pageLeft - 1, 0), std::max(part.pageTop - 1, 0),
                      regionWidth, regionHeight, region);
}

bool TGraphicsInterface::CreateSpriteTexture(TSpriteTexture*& texture, const uint8_t* pixels, int width,
                                             int height, int bytesPerPixel, int stride, bool keepWhole) {
  // The texture is allocated before any check and handed back through the reference even on
  // failure. The caller owns it in both cases.
  texture = new TSpriteTexture(width, height);
  // The product is formed in int64_t, so that a width × height × 4 above INT32_MAX is caught
  // instead of overflowing.
  if (width < 0 || height < 0 || static_cast<int64_t>(width) * height * 4 > INT32_MAX) {
    LOG_ERR("Sprite texture size %dx%d is invalid", width, height);
    return false;
  }
  if (!pixels) {
    TTexturePart part;
    if (!FindSpritePart(width, height, bytesPerPixel, part)) return false;
    texture->AddPart(part);
    return true;
  }

  std::vector<uint8_t> expanded;
  // For RGB input the stride argument is ignored: rows are read as packed width × 3 bytes and
  // given alpha 255.
  if (bytesPerPixel == 3) {
    // Pages hold RGBA only; RGB input is read as tightly packed rows.
    expanded.resize(static_cast<size_t>(width) * height * 4);
    const uint8_t* in = pixels;
    uint8_t* out = expanded.data();
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i, in += 3, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = 255;
    }
    pixels = expanded.data();
    bytesPerPixel = 4;
    stride = width * 4;
  }
  if (bytesPerPixel == 4 && stride < width * 4) {
    LOG_ERR("Sprite texture row stride %d is below its width %d", stride, width);
    return false;
  }
  if (!FindSprite(width, height, bytesPerPixel, texture, keepWhole, pixels, stride)) return false;
  // Uploading starts only after every part has been placed, so a failed placement uploads nothing.
  for (const TTexturePart& part : texture->Parts()) UploadPart(part, pixels, stride);
  return true;
}

void TGraphicsInterface::ReleaseSpriteTexture(TSpriteTexture* texture) {
  if (!texture) return;
  // Page areas are freed and the texture deleted whatever its reference count.
  for (const TTexturePart& part : texture->Parts()) FreeTexturePart(part);
  delete texture;
}

bool TGraphicsInterface::DestroySpriteTexture(TSpriteTexture*& texture) {
  // Unlike ReleaseSpriteTexture, this deletes without freeing page areas, and it nulls the
  // caller's pointer.
  delete texture;
  texture = nullptr;
  return true;
}
