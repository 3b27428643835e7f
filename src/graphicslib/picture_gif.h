// Our own GIF decoder: the first image of a file, with its global or local
// colour table, interlaced or not. Transparency comes only from the sprite's
// colour key, never from the file.
#pragma once

#include <array>
#include <cstdint>

#include "graphicslib/picture_format.h"

class TPictureGIF : public TPictureFormat {
 public:
  TPictureGIF() : TPictureFormat(eFormatGIF) {}

  bool ReadHeader(const TPictureInput& input, int& width, int& height) override;
  bool ReadData(const TPictureInput& input, TPictureMEM& picture) override;

 private:
  int width_ = 0;
  int height_ = 0;
  bool interlaced_ = false;
  uint8_t minimumCodeSize_ = 0;
  size_t dataOffset_ = 0;  // first byte after the LZW minimum code size
  std::array<uint32_t, 256> colors_{};  // 0x00BBGGRR
};
