// Small pictures made by the tests themselves (the picture bench and the fuzz
// seed writer build them in too): PNG, JPEG and WebP through the libraries'
// encoders, GIF and PCX written byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// Top-down RGBA pixels of a test picture.
struct TRgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// A picture with a different colour at every pixel and alpha from opaque to
// clear, so any misplaced pixel or channel shows.
TRgbaImage Gradient(int width, int height, bool withAlpha);

// PNG of the image in a colour type (PNG_COLOR_TYPE_*) and bit depth. Grey
// types take the red channel; 16-bit samples repeat the byte (v * 257).
Bytes EncodePng(const TRgbaImage& image, int colorType, int bitDepth, bool interlaced);
// Palette PNG of indices with a palette (RGB) and optional tRNS alphas.
Bytes EncodePalettePng(int width, int height, const std::vector<uint8_t>& indices, int bitDepth,
                       const std::vector<uint8_t>& paletteRgb, const std::vector<uint8_t>& alphas);

// JPEG in colour (3 components), grey (the red channel) or CMYK written the
// Adobe way (inverted channels, with the Adobe marker).
enum class TJpegKind { Color, Grey, Cmyk };
Bytes EncodeJpeg(const TRgbaImage& image, TJpegKind kind, int quality);

Bytes EncodeWebP(const TRgbaImage& image, bool lossless);

// GIF with a global table and optionally a local one, extensions placed
// before the image, interlacing; min code size from the table sizes.
struct TGifSpec {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;      // top-down
  std::vector<uint8_t> globalTable;  // RGB triples (a power of two count, or empty)
  std::vector<uint8_t> localTable;
  bool interlaced = false;
  Bytes extensions;  // raw extension blocks
  int minCodeSize = 0;  // 0: derived from the table size
};
Bytes EncodeGif(const TGifSpec& spec);
// A comment extension holding the text and a graphic control extension
// naming a transparent index.
Bytes GifComment(const std::string& text);
Bytes GifGraphicControl(uint8_t transparentIndex);

// PCX: one plane of palette indices (palette RGB 768 bytes) or three planes
// from the image's colours; run-length coded with the given bytes per line
// (values past the width are padding 0).
Bytes EncodePcxPalette(int width, int height, const std::vector<uint8_t>& indices, const std::vector<uint8_t>& paletteRgb,
                       int bytesPerLine);
Bytes EncodePcxRgb(const TRgbaImage& image, int bytesPerLine);

}  // namespace fixtures
