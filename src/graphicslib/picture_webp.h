// WebP codec on libwebp: reads lossy and lossless pictures with their own
// alpha, and writes savegame thumbnails (lossy, quality 85).
#pragma once

#include <cstdint>

#include "graphicslib/picture_format.h"

class TPictureWebP : public TPictureFormat {
 public:
  TPictureWebP() : TPictureFormat(eFormatWebP) {}

  bool ReadHeader(const TPictureInput& input, int& width, int& height) override;
  bool ReadData(const TPictureInput& input, TPictureMEM& picture) override;
  bool Close() override;
  bool Write(const std::string& fileName, const TPictureMEM& picture, int width, int height, int bytesPerPixel,
             bool alpha) override;

 private:
  const TPictureInput* input_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};
