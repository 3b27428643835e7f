// Pixel buffers of pictures: allocation in a shared block or on the heap,
// pixel access in both byte and row orders, hit masks and region copies.
#include "graphicslib/picture_mem.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "baselib/log.h"
#include "graphicslib/memory_block.h"
#include "platform/memoryinfo.h"

TPictureMEM::TPictureMEM() = default;

TPictureMEM::TPictureMEM(const TSprite& sprite) : TSprite(sprite) {}

TPictureMEM::~TPictureMEM() = default;

// The product is taken in 64 bits so that it cannot wrap before it is compared. Zero sides pass;
// negative sides fail.
bool TPictureMEM::IsAcceptedSize(int width, int height, int bytesPerPixel) {
  // Sides within the limit can still multiply past the buffer's.
  return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide &&
         static_cast<int64_t>(width) * bytesPerPixel * height <= kMaxBytes;
}

// Only owned storage is freed. A block or a borrowed pointer is merely forgotten, and the buffer's
// width and height are left as they were.
void TPictureMEM::FreePixels() {
  ownedPixels_.reset();
  pixels_ = nullptr;
  bytesPerPixel_ = 0;
  stride_ = 0;
}

bool TPictureMEM::InitMemory(bool withAlpha, TPixelLayout layout) {
  // Any earlier buffer is dropped first, so a failure below leaves the picture with no pixels.
  FreePixels();
  const int width = GetWidth();
  const int height = GetHeight();
  const int bytesPerPixel = withAlpha ? 4 : 3;
  if (!IsAcceptedSize(width, height, bytesPerPixel)) {
    LOG_WARN("Image size of %s is invalid", GetPath().CStr());
    return false;
  }
  // Rows are packed with no padding. For example, 10 wide at 4 bytes per pixel gives a stride of
  // 40, and 5 rows need 200 bytes.
  const int64_t stride = static_cast<int64_t>(width) * bytesPerPixel;
  const int64_t size = stride * height;
  bufferWidth_ = width;
  bufferHeight_ = height;

  uint8_t* buffer = nullptr;
  // The shared block is not owned. Every picture that initialises from it writes into the same
  // bytes, overwriting the one before.
  if (memoryBlock_) {
    if (size > memoryBlock_->Size() || !memoryBlock_->Data()) {
      LOG_ERR(
          "Could not reserve memory (%d KB) for image '%s'. Largest available memory block is %d KB. Please "
          "increase the memory size in the project settings (fields GamePreloadedPicBufferSize/GamePicBufferSize "
          "for max. image size of a preloaded animation or any other image respectively).",
          static_cast<int>(size >> 10), GetPath().CStr(), memoryBlock_->Size() / 1024);
      return false;
    }
    buffer = memoryBlock_->Data();
  } else {
    // The nothrow new answers null instead of throwing. At least one byte is asked for, so a
    // picture with a zero side still gets a non-null buffer.
    ownedPixels_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(std::max<int64_t>(size, 1))]);
    if (!ownedPixels_) {
      const std::string largestKB = std::to_string(GetLargestFreeMemoryBlock() / 1024);
      LOG_ERR("Could not reserve memory (%d KB) for image '%s'. Largest available memory block is %s KB.",
              static_cast<int>(size >> 10), GetPath().CStr(), largestKB.c_str());
      return false;
    }
    buffer = ownedPixels_.get();
  }
  // The layout fields are set only after storage has been found, so a failed call keeps them as
  // they were.
  pixels_ = buffer;
  bytesPerPixel_ = static_cast<uint8_t>(bytesPerPixel);
  stride_ = static_cast<int32_t>(stride);
  redFirst_ = layout.redFirst;
  bottomUp_ = layout.bottomUp;
  return true;
}

// The pointer is borrowed, and this object never frees it. The transparency kind follows withAlpha
// while the key colour is kept, and the stride is the packed width times the byte count.
void TPictureMEM::SetPixelData(uint8_t* pixels, int width, int height, bool withAlpha, bool redFirst,
                               bool bottomUp) {
  ownedPixels_.reset();
  pixels_ = pixels;
  SetSize(width, height);
  bufferWidth_ = width;
  bufferHeight_ = height;
  bytesPerPixel_ = withAlpha ? 4 : 3;
  SetTransparency(withAlpha ? eTransparencyAlpha : eTransparencyNone, GetTransparencyColor());
  stride_ = width * bytesPerPixel_;
  redFirst_ = redFirst;
  bottomUp_ = bottomUp;
}

void TPictureMEM::SetPixelData(std::unique_ptr<uint8_t[]> pixels, int width, int height, bool withAlpha,
                               bool redFirst, bool bottomUp) {
  // This call must come first, because it resets ownedPixels_. Taking ownership before it would
  // free the new buffer.
  SetPixelData(pixels.get(), width, height, withAlpha, redFirst, bottomUp);
  ownedPixels_ = std::move(pixels);
}

// The answer is always 0x00BBGGRR, whatever the byte order. A null row or an x outside the buffer
// answers 0. A factor below 1 darkens, so red 200 at 0.5 becomes 100; a factor of 1 or more
// changes nothing.
uint32_t TPictureMEM::GetPixel(int x, int y, float factor) const {
  const uint8_t* row = GetRow(y);
  if (!row || x < 0 || x >= bufferWidth_) return 0;
  uint8_t red, green, blue, alpha;
  ReadPixel(row + static_cast<size_t>(x) * bytesPerPixel_, red, green, blue, alpha);
  uint32_t r = red, g = green, b = blue;
  if (factor < 1.0f) {
    r = static_cast<uint32_t>(r * factor);
    g = static_cast<uint32_t>(g * factor);
    b = static_cast<uint32_t>(b * factor);
  }
  return r | (g << 8) | (b << 16);
}

uint8_t TPictureMEM::GetAlpha(int x, int y) const {
  const uint8_t* row = GetRow(y);
  // A 3-byte picture answers 0, which reads as fully transparent.
  if (!row || bytesPerPixel_ != 4 || x < 0 || x >= bufferWidth_) return 0;
  return row[static_cast<size_t>(x) * 4 + 3];
}

void TPictureMEM::ClearPixels() {
  if (pixels_) std::memset(pixels_, 0, static_cast<size_t>(GetDataSize()));
}

// The row must hold 4-byte pixels: each step moves four bytes and rewrites the fourth byte.
void TPictureMEM::ApplyColorKeyToRow(uint8_t* row, int32_t colorKey) const {
  for (int x = 0; x < bufferWidth_; ++x, row += 4) {
    uint8_t red, green, blue, alpha;
    ReadPixel(row, red, green, blue, alpha);
    row[3] = MatchesColorKey(red, green, blue, colorKey) ? 0 : 255;
  }
}

// One sample is taken per 4×4 cell, from the cell's top-left pixel. A 10×6 picture is sampled at x
// 0, 4, 8 and y 0, 4. Alpha below 128 counts as transparent. Other kinds, or alpha without a
// fourth byte, give an empty mask.
THitMask TPictureMEM::BuildHitMask(int32_t colorKey, int kind) const {
  if (!pixels_ || (kind != eTransparencyAlpha && kind != eTransparencyColorKey)) return {};
  if (kind == eTransparencyAlpha && bytesPerPixel_ != 4) return {};
  THitMask mask(bufferWidth_, bufferHeight_);
  for (int cellY = 0; cellY < THitMask::RowsFor(bufferHeight_); ++cellY) {
    const uint8_t* row = GetRow(cellY * 4);
    for (int cellX = 0; cellX < (bufferWidth_ + 3) / 4; ++cellX) {
      uint8_t red, green, blue, alpha;
      ReadPixel(row + static_cast<size_t>(cellX) * 4 * bytesPerPixel_, red, green, blue, alpha);
      const bool transparent =
          kind == eTransparencyAlpha ? alpha < 128 : MatchesColorKey(red, green, blue, colorKey);
      if (transparent) mask.SetTransparent(cellX, cellY);
    }
  }
  return mask;
}

void TPictureMEM::MirrorRows() {
  if (!pixels_) return;
  const int bpp = bytesPerPixel_;
  for (int y = 0; y < bufferHeight_; ++y) {
    uint8_t* left = GetRow(y);
    // Pixels are swapped from both ends toward the middle; a width of 1 or 0 swaps nothing.
    uint8_t* right = left + static_cast<size_t>(bufferWidth_ - 1) * bpp;
    for (; left < right; left += bpp, right -= bpp) std::swap_ranges(left, left + bpp, right);
  }
}

bool TPictureMEM::CopyRegion(const TPictureMEM& source, TRect rect, int destX, int destY) {
  if (!pixels_ || !source.pixels_) return false;
  // Both {0,0,0,0} and {-1,-1,0,0} mean the whole source.
  const bool whole = (rect.x == 0 && rect.y == 0 && rect.width == 0 && rect.height == 0) ||
                     (rect.x == -1 && rect.y == -1 && rect.width == 0 && rect.height == 0);
  if (whole) rect = {0, 0, source.bufferWidth_, source.bufferHeight_};
  // A negative start trims the width without moving the destination, so {-5, 0, 20, 10} becomes
  // {0, 0, 15, 10}.
  if (rect.x < 0) {
    rect.width += rect.x;
    rect.x = 0;
  }
  if (rect.y < 0) {
    rect.height += rect.y;
    rect.y = 0;
  }
  // The destination origin must lie inside this buffer; only the far edges are clipped below.
  if (destX < 0 || destY < 0 || destX >= bufferWidth_ || destY >= bufferHeight_) return false;
  rect.width = std::min({rect.width, source.bufferWidth_ - rect.x, bufferWidth_ - destX});
  rect.height = std::min({rect.height, source.bufferHeight_ - rect.y, bufferHeight_ - destY});
  // A region clipped to nothing counts as success, with nothing copied.
  if (rect.width <= 0 || rect.height <= 0) return true;

  // The destination's transparency decides the copy: under a colour key, every pixel's alpha is
  // recomputed from its colour.
  const int kind = GetTransparency();
  const int32_t key = GetTransparencyColor();
  const bool sameLayout = source.redFirst_ == redFirst_ && source.bytesPerPixel_ == bytesPerPixel_;
  for (int y = 0; y < rect.height; ++y) {
    const uint8_t* from = source.GetRow(rect.y + y) + static_cast<size_t>(rect.x) * source.bytesPerPixel_;
    uint8_t* to = GetRow(destY + y) + static_cast<size_t>(destX) * bytesPerPixel_;
    // Raw bytes are copied only when channel order and pixel size agree; otherwise each pixel is
    // converted.
    if (sameLayout && kind != eTransparencyColorKey) {
      std::memcpy(to, from, static_cast<size_t>(rect.width) * bytesPerPixel_);
      continue;
    }
    for (int x = 0; x < rect.width; ++x) {
      uint8_t red, green, blue, alpha;
      from = source.ReadPixel(from, red, green, blue, alpha);
      if (kind == eTransparencyColorKey) alpha = MatchesColorKey(red, green, blue, key) ? 0 : 255;
      to = WritePixel(to, red, green, blue, alpha);
    }
  }
  return true;
}

// The buffer takes its size from this sprite, not from the source, so the caller sets the size
// first. It gets 4 bytes per pixel for a keyed picture, or for an alpha picture fed from a source
// with alpha.
bool TPictureMEM::CopyPicture(const TPictureMEM& source, TRect sourceRect) {
  const int kind = GetTransparency();
  const bool withAlpha = (source.HasAlpha() && kind == eTransparencyAlpha) || kind == eTransparencyColorKey;
  if (!InitMemory(withAlpha)) return false;
  SetAlpha();
  return CopyRegion(source, sourceRect, 0, 0);
}

bool TPictureMEM::FillAndCopy(const TPictureMEM& source, int width, int height, uint8_t red, uint8_t green,
                              uint8_t blue, TRect sourceRect, int destX, int destY) {
  SetSize(width, height);
  // Unlike CopyPicture, the byte count here follows the source alone.
  const bool withAlpha = source.HasAlpha() || source.GetTransparency() == eTransparencyColorKey;
  if (!InitMemory(withAlpha)) return false;
  SetAlpha();
  for (int y = 0; y < bufferHeight_; ++y) {
    uint8_t* to = GetRow(y);
    // The whole buffer is filled with the colour at alpha 0 before the source is laid over it at
    // the given place.
    for (int x = 0; x < bufferWidth_; ++x) to = WritePixel(to, red, green, blue, 0);
  }
  return CopyRegion(source, sourceRect, destX, destY);
}
