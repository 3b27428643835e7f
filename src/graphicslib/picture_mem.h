// A sprite value together with the pixels of its picture in main memory.
// Codecs decode into it, the renderer captures the screen into it, and
// pictures upload it into texture pages. Pixels are 8-bit channels, 3 bytes
// (red, green, blue) or 4 (with alpha last), in either byte order and either
// row order; rows follow each other without gaps.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/sprite.h"
#include "graphicslib/hit_mask.h"

class TMemoryBlock;

// Byte and row order of a pixel buffer. The OpenGL renderer wants red first
// and the top row first; screen captures arrive bottom row first.
struct TPixelLayout {
  bool redFirst = true;
  bool bottomUp = false;
};

class TPictureMEM : public TSprite {
 public:
  // What a picture's header may size, whatever its codec: a side of at most
  // kMaxSide and a buffer of at most kMaxBytes (8192 x 8192 at 4 bytes per
  // pixel, more than twice the picture block a game has by default). Larger
  // headers are corrupt or hostile. The codecs' own working memory is
  // bounded from the same figures.
  static constexpr int kMaxSide = 100000;
  static constexpr int64_t kMaxBytes = int64_t{256} << 20;
  // Whether a buffer of that size and depth stays within both.
  static bool IsAcceptedSize(int width, int height, int bytesPerPixel);

  TPictureMEM();
  explicit TPictureMEM(const TSprite& sprite);
  TPictureMEM(const TPictureMEM&) = delete;
  TPictureMEM& operator=(const TPictureMEM&) = delete;
  ~TPictureMEM() override;

  // Drops the buffer (freed only when the picture allocated it). The buffer
  // size stays as it was.
  void FreePixels();
  // Later buffers are placed in this block (borrowed; null: allocate).
  void SetMemoryBlock(TMemoryBlock* block) { memoryBlock_ = block; }
  TMemoryBlock* GetMemoryBlock() const { return memoryBlock_; }

  // The largest size this picture may be decoded at, below what any picture
  // may be (a savegame's thumbnail is written at its slot's size): a header
  // that says more on either side is refused on the decode road before the
  // buffer is sized, without a line, since only the owner knows what the
  // picture is for and says so. {0, 0}: no limit of its own.
  void LimitSize(TSize largest) { sizeLimit_ = largest; }
  // Whether the sprite's size (the header's, once a decode read it) is past
  // that limit.
  bool IsOverSizeLimit() const {
    return (sizeLimit_.width > 0 || sizeLimit_.height > 0) &&
           (GetWidth() > sizeLimit_.width || GetHeight() > sizeLimit_.height);
  }

  // Makes a buffer for the sprite's width x height, 4 bytes per pixel with
  // alpha else 3, in the given layout (the renderer's). Logs and answers
  // false for invalid sizes or when the memory is not there.
  bool InitMemory(bool withAlpha, TPixelLayout layout = {});
  // Takes a ready buffer that someone else owns (a memory block, a capture).
  void SetPixelData(uint8_t* pixels, int width, int height, bool withAlpha, bool redFirst, bool bottomUp);
  // Takes a ready buffer and owns it from now on.
  void SetPixelData(std::unique_ptr<uint8_t[]> pixels, int width, int height, bool withAlpha, bool redFirst,
                    bool bottomUp);

  uint8_t* GetPixels() const { return pixels_; }
  // Row y (0 = top) by the row order, or null when there is no such row.
  uint8_t* GetRow(int y) const {
    if (!pixels_ || y < 0 || y >= bufferHeight_) return nullptr;
    const int stored = bottomUp_ ? bufferHeight_ - 1 - y : y;
    return pixels_ + static_cast<size_t>(stored) * static_cast<size_t>(stride_);
  }
  // Colour 0xBBGGRR at the point, each channel times the factor when it is
  // below 1; 0 outside or without a buffer.
  uint32_t GetPixel(int x, int y, float factor = 1.0f) const;
  // Alpha at the point of a 4-byte buffer; 0 outside or for 3-byte buffers.
  uint8_t GetAlpha(int x, int y) const;
  int64_t GetDataSize() const { return pixels_ ? static_cast<int64_t>(stride_) * bufferHeight_ : 0; }

  int GetBufferWidth() const { return bufferWidth_; }
  int GetBufferHeight() const { return bufferHeight_; }
  int GetBytesPerPixel() const { return bytesPerPixel_; }
  int GetStride() const { return stride_; }
  bool IsBottomUp() const { return bottomUp_; }
  bool IsRedFirst() const { return redFirst_; }

  // Stores one pixel at pos in this buffer's byte order (alpha only for
  // 4-byte buffers) and answers the position of the next pixel.
  uint8_t* WritePixel(uint8_t* pos, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) const {
    if (!pos) return nullptr;
    pos[0] = redFirst_ ? red : blue;
    pos[1] = green;
    pos[2] = redFirst_ ? blue : red;
    if (bytesPerPixel_ == 4) pos[3] = alpha;
    return pos + bytesPerPixel_;
  }
  // The inverse of WritePixel; alpha is 255 for 3-byte buffers.
  const uint8_t* ReadPixel(const uint8_t* pos, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha) const {
    if (!pos) {
      red = green = blue = alpha = 0;
      return nullptr;
    }
    red = redFirst_ ? pos[0] : pos[2];
    green = pos[1];
    blue = redFirst_ ? pos[2] : pos[0];
    alpha = bytesPerPixel_ == 4 ? pos[3] : 255;
    return pos + bytesPerPixel_;
  }
  // Sets every byte of the buffer to 0: transparent black.
  void ClearPixels();
  // Gives each pixel of a row of a 4-byte buffer alpha 0 where its colour is
  // the 0xBBGGRR key and 255 elsewhere.
  void ApplyColorKeyToRow(uint8_t* row, int32_t colorKey) const;
  // Whether red, green and blue equal those of a 0xBBGGRR colour key.
  static bool MatchesColorKey(uint8_t red, uint8_t green, uint8_t blue, int32_t colorKey) {
    const uint32_t key = static_cast<uint32_t>(colorKey);
    return red == (key & 0xFF) && green == ((key >> 8) & 0xFF) && blue == ((key >> 16) & 0xFF);
  }

  // The hit mask for a transparency kind (1 colour key, 2 alpha); empty when
  // the kind needs what the buffer lacks.
  THitMask BuildHitMask(int32_t colorKey, int kind) const;
  // This picture becomes the source scaled to the new size (Lanczos).
  bool ResizeImage(const TPictureMEM& source, int width, int height, bool bottomUp);
  // Mirrors every row left to right.
  void MirrorRows();
  // Copies a rectangle of the source to a point of this picture, converting
  // byte order and alpha; (0,0,0,0) and (-1,-1,0,0) mean the whole source.
  bool CopyRegion(const TPictureMEM& source, TRect sourceRect, int destX, int destY);
  // A buffer for this sprite's size, then the rectangle copied to (0, 0).
  bool CopyPicture(const TPictureMEM& source, TRect sourceRect);
  // A buffer of the size filled with one colour (alpha 0), then the
  // rectangle copied to the point.
  bool FillAndCopy(const TPictureMEM& source, int width, int height, uint8_t red, uint8_t green, uint8_t blue,
                   TRect sourceRect, int destX, int destY);

 private:
  TMemoryBlock* memoryBlock_ = nullptr;
  TSize sizeLimit_;
  std::unique_ptr<uint8_t[]> ownedPixels_;
  uint8_t* pixels_ = nullptr;
  int32_t bufferWidth_ = 0;
  int32_t bufferHeight_ = 0;
  uint8_t bytesPerPixel_ = 0;
  int32_t stride_ = 0;
  bool bottomUp_ = false;
  bool redFirst_ = true;
};
