// Reads a PNG file into 0xBBGGRR pixels for the program tests' screenshots.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// Pixels are stored row after row; At takes x below width and y below height and does not check
// them.
struct TScreenshot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // top row first
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Answers false, with shot left unchanged, when the file cannot be opened or decoded; otherwise
// any PNG is converted to 8-bit RGB and packed with red in the low byte, so (255, 0, 0) becomes
// 0x0000FF.
inline bool ReadPng(const std::string& path, TScreenshot& shot) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 tells libpng that the rows are packed, width * 3 bytes each.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  shot.width = static_cast<int>(image.width);
  shot.height = static_cast<int>(image.height);
  shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
  for (size_t i = 0; i < shot.pixels.size(); ++i)
    shot.pixels[i] = rgb[i * 3] | (rgb[i * 3 + 1] << 8) | (rgb[i * 3 + 2] << 16);
  return true;
}
