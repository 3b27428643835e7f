// JPEG reader on libjpeg-turbo: colour, grey and CMYK pictures decode to
// 4-byte pixels; a corrupt file answers false instead of ending the process.
#pragma once

#include "graphicslib/picture_format.h"

class TPictureJPG : public TPictureFormat {
 public:
  TPictureJPG() : TPictureFormat(eFormatJPG) {}

  bool ReadHeader(const TPictureInput& input, int& width, int& height) override;
  bool ReadData(const TPictureInput& input, TPictureMEM& picture) override;

 private:
  int width_ = 0;
  int height_ = 0;
};
