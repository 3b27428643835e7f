// PNG codec on libpng: reads 1 to 16-bit pictures of every colour type
// (also with a scrambled header) into 4-byte pixels, and writes screenshots
// with text chunks, as a palette picture when few colours are used.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

#include "graphicslib/picture_format.h"

class TPicturePNG : public TPictureFormat {
 public:
  TPicturePNG() : TPictureFormat(eFormatPNG) {}
  ~TPicturePNG() override;

  bool ReadHeader(const TPictureInput& input, int& width, int& height) override;
  bool ReadData(const TPictureInput& input, TPictureMEM& picture) override;
  bool Close() override;
  bool Write(const std::string& fileName, const TPictureMEM& picture, int width, int height, int bytesPerPixel,
             bool alpha) override;
  // The PNG file Write would write, as bytes, for a caller that puts them in
  // place itself; false (nothing logged) when the picture cannot be encoded.
  bool Encode(const TPictureMEM& picture, int width, int height, int bytesPerPixel, bool alpha,
              std::vector<uint8_t>& bytes);

  // Where libpng pulls its bytes from: the input window and the position in it.
  struct TReadState {
    const TPictureInput* input = nullptr;
    size_t position = 0;
  };

 private:
  // libpng's part of ReadData, behind its long-jump target.
  bool DecodeRows(png_bytep* rows, bool blueFirst);

  TReadState readState_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool hasAlpha_ = false;  // after the transforms: four channels
};
