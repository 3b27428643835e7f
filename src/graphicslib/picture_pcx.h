// Our own PCX decoder: 8-bit palette pictures (one plane, palette at the end
// of the file) and 24-bit pictures in three planes, run-length coded.
#pragma once

#include <array>
#include <cstdint>

#include "graphicslib/picture_format.h"

class TPicturePCX : public TPictureFormat {
 public:
  TPicturePCX() : TPictureFormat(eFormatPCX) {}

  bool ReadHeader(const TPictureInput& input, int& width, int& height) override;
  bool ReadData(const TPictureInput& input, TPictureMEM& picture) override;

 private:
  std::array<uint32_t, 256> palette_{};  // 0x00BBGGRR
  bool hasPalette_ = false;
  int width_ = 0;
  int height_ = 0;
  int bytesPerLine_ = 0;
  size_t dataEnd_ = 0;  // the run-length data ends here (at the palette)
};
