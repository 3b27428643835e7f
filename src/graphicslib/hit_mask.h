// The coarse hit mask of a picture: one bit per 4 x 4-pixel cell, set where
// the cell's sample pixel is transparent. Textures keep it for hit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class THitMask {
 public:
  THitMask() = default;
  // An all-opaque mask for a picture of the given size.
  THitMask(int pictureWidth, int pictureHeight);

  static int RowBytesFor(int pictureWidth) { return (((pictureWidth + 3) >> 2) + 7) >> 3; }
  static int RowsFor(int pictureHeight) { return (pictureHeight + 3) >> 2; }

  void SetTransparent(int cellX, int cellY) {
    bits_[static_cast<size_t>(cellY) * rowBytes_ + (cellX >> 3)] |= static_cast<uint8_t>(1u << (cellX & 7));
  }
  // Whether the point (unscaled picture pixels) lies in a transparent cell.
  // Points outside the picture are transparent: nothing is there to hit.
  bool IsTransparent(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return true;
    return (bits_[static_cast<size_t>(y >> 2) * rowBytes_ + (x >> 5)] >> ((x >> 2) & 7)) & 1;
  }

  bool IsEmpty() const { return bits_.empty(); }
  int RowBytes() const { return rowBytes_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Bytes() const { return bits_; }

 private:
  std::vector<uint8_t> bits_;
  int rowBytes_ = 0;
  int width_ = 0;
  int height_ = 0;
};
