// Decoding of generated PNG, JPEG, WebP, GIF and PCX pictures through the
// common decode road, in every transparency kind and both buffer layouts.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphicslib/memory_block.h"
#include "graphicslib/picture_decode.h"
#include "picture_fixtures.h"
#include "testsupport/log_capture.h"
#include "testsupport/peak_memory.h"

namespace {

using fixtures::Bytes;
using fixtures::TRgbaImage;

// Result of one decode. When no codec matches the extension or decoding fails, ok stays false and
// the other fields stay zero or empty.
struct TDecoded {
  bool ok = false;
  int width = 0;
  int height = 0;
  TRgbaImage pixels;  // read back through the picture's own accessors
};

// Decodes through DecodePicture with the transparency kind and colour key set on the picture
// before decoding. It then copies every pixel out, taking the low byte of GetPixel as the first
// channel and alpha from GetAlpha. So each test compares plain RGBA bytes, whichever layout the
// buffer had.
TDecoded Decode(const Bytes& bytes, const std::string& extension, int kind = eTransparencyUndefined,
                int32_t colorKey = 0, TPixelLayout layout = {}) {
  TDecoded result;
  auto format = CreatePictureFormat(extension);
  // An unknown extension yields no format, and the result is returned as not ok.
  if (!format) return result;
  TPictureMEM picture;
  picture.SetTransparency(kind, colorKey);
  // The input carries the bytes, a path built from the extension and a short name; both strings
  // show up in log lines such as the WebP error checked below.
  TPictureInput input{bytes, "picture." + extension, "picture"};
  result.ok = DecodePicture(*format, input, picture, layout);
  if (!result.ok) return result;
  result.width = picture.GetWidth();
  result.height = picture.GetHeight();
  // Sized from the decoded picture rather than the expected one, so a wrong size reaches
  // MaxDifference and fails there.
  result.pixels = {result.width, result.height, std::vector<uint8_t>(size_t(result.width) * result.height * 4)};
  for (int y = 0; y < result.height; ++y)
    for (int x = 0; x < result.width; ++x) {
      const uint32_t color = picture.GetPixel(x, y);
      uint8_t* p = result.pixels.At(x, y);
      p[0] = color & 0xFF;
      p[1] = (color >> 8) & 0xFF;
      p[2] = (color >> 16) & 0xFF;
      p[3] = picture.GetAlpha(x, y);
    }
  return result;
}

// Largest channel difference between two pictures of the same size.
int MaxDifference(const TRgbaImage& a, const TRgbaImage& b) {
  // 1000 is above any channel difference (at most 255) and above every tolerance, so a size
  // mismatch always fails the check.
  if (a.width != b.width || a.height != b.height) return 1000;
  int worst = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
  return worst;
}

// Sets every fourth byte from index 3 (the alpha) to 255; this is the expected picture for
// encodings that carry no alpha.
TRgbaImage Opaque(TRgbaImage image) {
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

// Copies red into green and blue because the grey fixtures write the red byte as the grey sample.
// keepAlpha keeps alpha for the grey-alpha PNG; otherwise the pixel becomes opaque.
TRgbaImage Grey(TRgbaImage image, bool keepAlpha) {
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i + 1] = image.rgba[i + 2] = image.rgba[i];
    if (!keepAlpha) image.rgba[i + 3] = 255;
  }
  return image;
}

// A picture of four palette colours in blocks, and its palette.
const std::vector<uint8_t> kPalette4 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 44};
// Palette index of each pixel, in blocks 3 wide and 2 high that cycle through four colours. For
// example x 7, y 5 gives (2 + 2) % 4 = 0.
std::vector<uint8_t> BlockIndices(int width, int height) {
  std::vector<uint8_t> indices(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) indices[size_t(y) * width + x] = static_cast<uint8_t>((x / 3 + y / 2) % 4);
  return indices;
}
// Expands indices into RGBA from three-byte palette entries. An index past the end of the alpha
// list gets 255, as does every index when the list is empty; with alphas4, index 1 gets 0 and
// index 2 gets 128.
TRgbaImage FromPalette(int width, int height, const std::vector<uint8_t>& indices, const std::vector<uint8_t>& palette,
                       const std::vector<uint8_t>& alphas = {}) {
  TRgbaImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
  for (size_t i = 0; i < indices.size(); ++i) {
    std::copy_n(&palette[indices[i] * 3], 3, &image.rgba[i * 4]);
    image.rgba[i * 4 + 3] = indices[i] < alphas.size() ? alphas[indices[i]] : 255;
  }
  return image;
}

TEST(PictureCodecs, FixtureMatrixDecodesToTheExpectedPixels) {
  const TRgbaImage rgba = fixtures::Gradient(37, 23, true);
  const TRgbaImage rgb = Opaque(rgba);
  const auto indices = BlockIndices(37, 23);
  const std::vector<uint8_t> alphas4 = {255, 0, 128, 255};
  const TRgbaImage palette = FromPalette(37, 23, indices, kPalette4);
  // 256 colours (768 bytes) whose first four equal kPalette4, with the rest filled with 7. It
  // serves as the global table under a local kPalette4, so exact pixels show that the local table
  // is the one applied.
  const std::vector<uint8_t> bigPalette = [] {
    std::vector<uint8_t> p = kPalette4;
    p.resize(768, 7);
    return p;
  }();
  struct Case {
    const char* name;
    Bytes bytes;
    const char* extension;
    TRgbaImage expected;
    int tolerance;
  };
  // Each case holds the encoded bytes, the extension given to the codec chooser (some in upper or
  // mixed case), the RGBA it must decode to, and the largest channel difference allowed: 0 for
  // lossless encodings, more for JPEG and lossy WebP.
  const std::vector<Case> cases = {
      {"png rgb 8", fixtures::EncodePng(rgb, PNG_COLOR_TYPE_RGB, 8, false), "png", rgb, 0},
      {"png rgba 8", fixtures::EncodePng(rgba, PNG_COLOR_TYPE_RGB_ALPHA, 8, false), "PNG", rgba, 0},
      {"png rgba 16", fixtures::EncodePng(rgba, PNG_COLOR_TYPE_RGB_ALPHA, 16, false), "Png", rgba, 0},
      {"png rgb 16", fixtures::EncodePng(rgb, PNG_COLOR_TYPE_RGB, 16, false), "png", rgb, 0},
      {"png grey 8", fixtures::EncodePng(rgba, PNG_COLOR_TYPE_GRAY, 8, false), "png", Grey(rgba, false), 0},
      {"png grey alpha", fixtures::EncodePng(rgba, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false), "png", Grey(rgba, true), 0},
      {"png interlaced", fixtures::EncodePng(rgba, PNG_COLOR_TYPE_RGB_ALPHA, 8, true), "png", rgba, 0},
      {"png palette 4 bit", fixtures::EncodePalettePng(37, 23, indices, 4, kPalette4, {}), "png", palette, 0},
      {"png palette tRNS", fixtures::EncodePalettePng(37, 23, indices, 4, kPalette4, alphas4), "png",
       FromPalette(37, 23, indices, kPalette4, alphas4), 0},
      {"jpeg colour", fixtures::EncodeJpeg(rgb, fixtures::TJpegKind::Color, 100), "jpg", rgb, 12},
      {"jpeg grey", fixtures::EncodeJpeg(rgb, fixtures::TJpegKind::Grey, 100), "jpg", Grey(rgb, false), 3},
      {"jpeg cmyk", fixtures::EncodeJpeg(rgb, fixtures::TJpegKind::Cmyk, 100), "jpg", rgb, 12},
      {"webp lossless", fixtures::EncodeWebP(rgba, true), "webp", rgba, 0},
      {"webp lossy", fixtures::EncodeWebP(rgb, false), "webp", rgb, 40},
      {"gif global table", fixtures::EncodeGif({37, 23, indices, kPalette4, {}, false, {}, 0}), "gif", palette, 0},
      {"gif interlaced", fixtures::EncodeGif({37, 23, indices, kPalette4, {}, true, {}, 0}), "gif", palette, 0},
      {"gif local table", fixtures::EncodeGif({37, 23, indices, bigPalette, kPalette4, false, {}, 0}), "gif", palette, 0},
      {"pcx one plane", fixtures::EncodePcxPalette(37, 23, indices, kPalette4, 38), "pcx", palette, 0},
      {"pcx three planes", fixtures::EncodePcxRgb(rgb, 38), "pcx", rgb, 0},
      {"pcx wide lines", fixtures::EncodePcxRgb(rgb, 64), "pcx", rgb, 0},
  };
  for (const auto& c : cases) {
    // Every case is decoded into both buffer layouts; the failure message reports which one
    // through redFirst.
    for (TPixelLayout layout : {TPixelLayout{true, false}, TPixelLayout{false, true}}) {
      // Kind 0 keeps every colour and alpha as the file has them.
      TDecoded decoded = Decode(c.bytes, c.extension, eTransparencyNone, 0, layout);
      ASSERT_TRUE(decoded.ok) << c.name;
      EXPECT_EQ(decoded.width, 37) << c.name;
      EXPECT_EQ(decoded.height, 23) << c.name;
      EXPECT_LE(MaxDifference(decoded.pixels, c.expected), c.tolerance) << c.name << " bgr=" << !layout.redFirst;
    }
  }
}

TEST(PictureCodecs, TransparencyKindsDecideAlphaAndHiddenColours) {
  // Pixel 0: a colour under alpha 0; pixel 1: the colour-key colour, opaque.
  TRgbaImage image{2, 1, {200, 100, 50, 0, 10, 20, 30, 255}};
  // The second pixel's colour packed with red in the low byte, the order Decode unpacks: 10 | 20
  // << 8 | 30 << 16.
  const int32_t key = 0x1E140A;
  struct Case {
    int kind;
    uint8_t first[4];
    uint8_t second[4];
  };
  // Expected RGBA of both pixels for each kind. None keeps the hidden colour under alpha 0;
  // undefined and alpha turn the fully transparent pixel into zeros. Colour key ignores the file's
  // alpha, so pixel 0 becomes opaque and the matching pixel becomes transparent with its colour
  // kept.
  const std::vector<Case> cases = {
      {eTransparencyNone, {200, 100, 50, 0}, {10, 20, 30, 255}},
      {eTransparencyUndefined, {0, 0, 0, 0}, {10, 20, 30, 255}},  // becomes alpha
      {eTransparencyAlpha, {0, 0, 0, 0}, {10, 20, 30, 255}},
      {eTransparencyColorKey, {200, 100, 50, 255}, {10, 20, 30, 0}},
  };
  for (const auto& c : cases) {
    TDecoded decoded = Decode(fixtures::EncodePng(image, PNG_COLOR_TYPE_RGB_ALPHA, 8, false), "png", c.kind, key);
    ASSERT_TRUE(decoded.ok);
    EXPECT_TRUE(std::equal(c.first, c.first + 4, decoded.pixels.At(0, 0))) << c.kind;
    EXPECT_TRUE(std::equal(c.second, c.second + 4, decoded.pixels.At(1, 0))) << c.kind;
  }
  // The colour key works the same in every format that honours it.
  const std::vector<uint8_t> palette = {10, 20, 30, 99, 99, 99};
  const std::vector<uint8_t> indices = {0, 1, 1, 0};
  // Two-by-two pictures whose index 0 is the key colour: a GIF with a zero-padded four-entry
  // table, a one-plane palette PCX and a three-plane RGB PCX. Pixel (0,0) is index 0 and must
  // become transparent, while the index 1 pixels stay opaque.
  for (const auto& [bytes, extension] : std::vector<std::pair<Bytes, std::string>>{
           {fixtures::EncodeGif({2, 2, indices, {10, 20, 30, 99, 99, 99, 0, 0, 0, 0, 0, 0}, {}, false, {}, 0}), "gif"},
           {fixtures::EncodePcxPalette(2, 2, indices, palette, 2), "pcx"},
           {fixtures::EncodePcxRgb(FromPalette(2, 2, indices, palette), 2), "pcx"}}) {
    TDecoded decoded = Decode(bytes, extension, eTransparencyColorKey, key);
    ASSERT_TRUE(decoded.ok) << extension;
    EXPECT_EQ(decoded.pixels.At(0, 0)[3], 0) << extension;
    EXPECT_EQ(decoded.pixels.At(1, 0)[3], 255) << extension;
    EXPECT_EQ(decoded.pixels.At(0, 1)[3], 255) << extension;
  }
  // WebP always keeps its own alpha, whatever the key says.
  TDecoded webp = Decode(fixtures::EncodeWebP(image, true), "webp", eTransparencyColorKey, key);
  ASSERT_TRUE(webp.ok);
  EXPECT_EQ(webp.pixels.At(1, 0)[3], 255);
  EXPECT_EQ(webp.pixels.At(0, 0)[3], 0);
}

TEST(PictureCodecs, GifBlockWalkAndLimits) {
  const std::vector<uint8_t> indices = BlockIndices(7, 5);
  const TRgbaImage expected = FromPalette(7, 5, indices, kPalette4);
  // A ',' inside a comment and a graphic control extension naming a
  // transparent index; the last table byte is 0x2C as well.
  Bytes extensions = fixtures::GifComment("a,b,c");
  const Bytes control = fixtures::GifGraphicControl(1);
  extensions.insert(extensions.end(), control.begin(), control.end());
  // Decoded with kind none, so the control block's transparent index 1 must hide nothing. Exact
  // pixels also show that both extensions were skipped and that no earlier 0x2C byte was taken as
  // the image start.
  TDecoded walked = Decode(fixtures::EncodeGif({7, 5, indices, kPalette4, {}, false, extensions, 0}), "gif", eTransparencyNone);
  ASSERT_TRUE(walked.ok);
  EXPECT_EQ(MaxDifference(walked.pixels, expected), 0);  // index 1 stays opaque

  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes noImage = fixtures::EncodeGif({7, 5, indices, kPalette4, {}, false, {}, 0});
  // Keeps the 6-byte signature, the 7-byte screen descriptor and the 12-byte four-colour table,
  // drops the image, then appends the trailer.
  noImage.resize(13 + 12);  // header and table only
  noImage.push_back(0x3B);
  // Same header and table, with the trailer replaced by a comment of commas; nothing follows, so
  // the data simply ends.
  Bytes commentOnly = noImage;
  commentOnly.pop_back();
  const Bytes comment = fixtures::GifComment(",,,,");
  commentOnly.insert(commentOnly.end(), comment.begin(), comment.end());
  // Each must return false: image minimum code sizes of 1 and 10, a wrong signature, a trailer or
  // end of data before any image, and no bytes at all.
  const std::vector<Case> refused = {
      {"min code size 1", fixtures::EncodeGif({7, 5, indices, kPalette4, {}, false, {}, 1})},
      {"min code size 10", fixtures::EncodeGif({7, 5, indices, kPalette4, {}, false, {}, 10})},
      {"not a gif", Bytes{'G', 'I', 'X', '8', '9', 'a', 0, 0}},
      {"trailer before any image", noImage},
      {"',' only inside a comment", commentOnly},
      {"empty", Bytes{}},
  };
  for (const auto& c : refused) EXPECT_FALSE(Decode(c.bytes, "gif").ok) << c.name;

  // Cut data: the decoder stops where the bytes end; the rest stays clear.
  Bytes cut = fixtures::EncodeGif({7, 5, indices, kPalette4, {}, false, {}, 0});
  // Drops the trailer, the block terminator and the last four bytes of LZW data.
  cut.resize(cut.size() - 6);
  TDecoded partial = Decode(cut, "gif", eTransparencyNone);
  ASSERT_TRUE(partial.ok);
  // The first pixel was decoded; the bottom-right one was never reached, so it keeps alpha 0 under
  // kind none.
  EXPECT_EQ(partial.pixels.At(0, 0)[3], 255);
  EXPECT_EQ(partial.pixels.At(6, 4)[3], 0);
}

TEST(PictureCodecs, PcxHeaderChecks) {
  const std::vector<uint8_t> indices = BlockIndices(5, 3);
  // 5 x 3 indices stored with 6 bytes per line, so each line has one padding byte.
  const Bytes good = fixtures::EncodePcxPalette(5, 3, indices, kPalette4, 6);
  ASSERT_TRUE(Decode(good, "pcx").ok);
  // Rewrites the little-endian bytes-per-line field at offsets 66 and 67 of the 128-byte header.
  auto withBytesPerLine = [&](int bytesPerLine) {
    Bytes b = good;
    b[66] = static_cast<uint8_t>(bytesPerLine & 0xFF);
    b[67] = static_cast<uint8_t>(bytesPerLine >> 8);
    return b;
  };
  Bytes noMarker = good;
  // The byte 769 from the end is the marker 12 that EncodePcxPalette writes before its 768-byte
  // palette.
  noMarker[noMarker.size() - 769] = 11;
  Bytes shortFile = good;
  // 628 bytes: the header and part of the line data, with no room left for the trailing marker and
  // palette.
  shortFile.resize(128 + 500);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const std::vector<Case> refused = {
      {"bytes per line 0", withBytesPerLine(0)},
      {"bytes per line 40000", withBytesPerLine(40000)},
      {"no palette marker", noMarker},
      {"too short for its palette", shortFile},
      {"shorter than a header", Bytes(100, 0)},
  };
  for (const auto& c : refused) EXPECT_FALSE(Decode(c.bytes, "pcx").ok) << c.name;
  // A three-plane picture of height 3 writes its last row too.
  const TRgbaImage rgb = Opaque(fixtures::Gradient(4, 3, false));
  TDecoded three = Decode(fixtures::EncodePcxRgb(rgb, 4), "pcx", eTransparencyNone);
  ASSERT_TRUE(three.ok);
  EXPECT_EQ(MaxDifference(three.pixels, rgb), 0);
}

TEST(PictureCodecs, CorruptFilesAnswerFalseAndNeverEndTheProcess) {
  // Captures the errors these decodes log, which keeps them out of the test output.
  TLogCapture quiet;
  const TRgbaImage image = fixtures::Gradient(16, 16, false);
  struct Case {
    const char* name;
    Bytes bytes;
    const char* extension;
  };
  Bytes png = fixtures::EncodePng(image, PNG_COLOR_TYPE_RGB, 8, false);
  // 60 bytes: the signature and header chunk, then image data cut short.
  Bytes cutPng(png.begin(), png.begin() + 60);
  Bytes jpeg = fixtures::EncodeJpeg(image, fixtures::TJpegKind::Color, 90);
  Bytes cutJpeg(jpeg.begin(), jpeg.begin() + 40);
  Bytes badJpeg = jpeg;
  // Finds the frame marker 0xFF 0xC0. Eleven bytes on is the first component's sampling byte,
  // after length, precision, height, width, component count and component id.
  for (size_t i = 0; i + 11 < badJpeg.size(); ++i)
    if (badJpeg[i] == 0xFF && badJpeg[i + 1] == 0xC0) badJpeg[i + 11] = 0;  // first component's sampling 0x0
  const std::vector<Case> cases = {
      {"cut png", cutPng, "png"},   {"text as png", Bytes(64, 'x'), "png"},
      {"cut jpeg header", cutJpeg, "jpg"}, {"jpeg with zero sampling", badJpeg, "jpg"},
      {"text as jpeg", Bytes(64, 'x'), "jpg"}, {"empty jpeg", Bytes{}, "jpg"},
  };
  for (const auto& c : cases) EXPECT_FALSE(Decode(c.bytes, c.extension).ok) << c.name;

  // A second capture, checked for the WebP format error, which quotes the name and path that
  // Decode built.
  TLogCapture capture;
  EXPECT_FALSE(Decode(Bytes(64, 'x'), "webp").ok);
  EXPECT_TRUE(capture.HasError("File picture picture.webp has wrong format, error 3", false));
}

TEST(PictureCodecs, ExtensionsChooseCodecsByTheirFirstThreeLetters) {
  struct Case {
    const char* extension;
    int format;
  };
  // Format 0 stands for no codec, since the loop maps a null format to 0; upper and mixed case
  // still select PNG and JPG.
  const std::vector<Case> cases = {{"png", TPictureFormat::eFormatPNG}, {"Png", TPictureFormat::eFormatPNG},
                                   {"webp", TPictureFormat::eFormatWebP}, {"JPG", TPictureFormat::eFormatJPG},
                                   {"gif", TPictureFormat::eFormatGIF},  {"pcx", TPictureFormat::eFormatPCX},
                                   {"jpeg", 0}, {"jp", 0},
                                   {"bmp", 0},                           {"", 0}};
  for (const auto& c : cases) {
    auto format = CreatePictureFormat(c.extension);
    EXPECT_EQ(format ? format->GetFormatNumber() : 0, c.format) << c.extension;
  }
}

// A picture of the codec whose header says width x height: a small
// picture with its size fields rewritten (and the PNG header's check sum
// with them); GIF written whole, a clear and an end code as its data.
Bytes WithHeaderSize(const std::string& extension, int width, int height) {
  const TRgbaImage small = fixtures::Gradient(4, 4, false);
  // Stores high byte first, as JPEG headers do; putLittle16 below stores low byte first, as PCX
  // and GIF do.
  const auto putBig16 = [](Bytes& bytes, size_t at, int value) {
    bytes[at] = static_cast<uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<uint8_t>(value);
  };
  const auto putLittle16 = [](Bytes& bytes, size_t at, int value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  if (extension == "png") {
    Bytes png = fixtures::EncodePng(small, PNG_COLOR_TYPE_RGB, 8, false);
    // Offsets 16 and 20 hold the header chunk's width and height, after the 8-byte signature and
    // the chunk's 4-byte length and 4-byte type. Each is written big-endian.
    for (size_t at : {16u, 20u}) {
      const uint32_t value = static_cast<uint32_t>(at == 16 ? width : height);
      for (int i = 0; i < 4; ++i) png[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
    // The CRC covers the chunk type and its 13 data bytes starting at 12, and is stored at 29, so
    // the rewritten header still passes libpng's check.
    const uint32_t sum = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(sum >> (24 - 8 * i));
    return png;
  }
  if (extension == "jpg") {
    Bytes jpeg = fixtures::EncodeJpeg(small, fixtures::TJpegKind::Color, 90);
    // Writes height, then width, at 5 and 7 bytes past the first 0xFF 0xC0, after the two length
    // bytes and the precision byte; later markers are left alone.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i)
      if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
        putBig16(jpeg, i + 5, height);
        putBig16(jpeg, i + 7, width);
        break;
      }
    return jpeg;
  }
  if (extension == "webp") {
    // A lossless picture: the 14-bit sides less one follow the signature.
    Bytes webp = fixtures::EncodeWebP(small, true);
    // For 16383 each side is stored as 16382; the height goes 14 bits above the width, 28 bits in
    // all.
    const uint32_t sides = static_cast<uint32_t>(width - 1) | static_cast<uint32_t>(height - 1) << 14;
    // Bytes 21 to 23 take the low 24 bits. Byte 24 keeps its own high four bits and takes the top
    // four bits of sides in its low four.
    for (int i = 0; i < 3; ++i) webp[21 + i] = static_cast<uint8_t>(sides >> (8 * i));
    webp[24] = static_cast<uint8_t>((webp[24] & 0xF0) | (sides >> 24));
    return webp;
  }
  if (extension == "pcx") {
    Bytes pcx = fixtures::EncodePcxRgb(small, 4);
    // PCX stores the last column and row, so each side is written less one, little-endian at 8 and
    // 10.
    putLittle16(pcx, 8, width - 1);
    putLittle16(pcx, 10, height - 1);
    return pcx;
  }
  // Signature, screen descriptor, then the image descriptor from the ',' at 13, minimum code size
  // 2, one data sub-block holding a single byte, its terminator and the trailer.
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, ',', 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0x2C, 0, ';'};
  // The same size goes into the screen descriptor at 6 and the image descriptor at 18.
  for (size_t at : {6u, 18u}) {
    putLittle16(gif, at, width);
    putLittle16(gif, at + 2, height);
  }
  return gif;
}

// A header of 16383 x 16383 (the largest side WebP can say) asks for 1 GiB
// of pixels, past what a header may size: each codec's picture is refused
// before its buffer is made, in one line naming it. Made, the buffer was
// cleared whole for a GIF or PCX of a few bytes.
TEST(PictureCodecs, AHeaderPastTheCapSizesNoBuffer) {
  // The codecs that did not refuse their picture as asked.
  const auto decodeAll = [] {
    // Collects every extension whose decode misses an expectation, so a single EXPECT reports all
    // failing codecs at once.
    std::string failed;
    for (const char* extension : {"png", "jpg", "webp", "gif", "pcx"}) {
      TLogCapture log;
      const Bytes bytes = WithHeaderSize(extension, 16383, 16383);
      auto format = CreatePictureFormat(extension);
      TPictureMEM picture;
      const std::string name = std::string("huge.") + extension;
      picture.SetPath(TUtf8String(name));
      const bool decoded = DecodePicture(*format, {bytes, name, "huge"}, picture);
      // A codec passes only if decode returns false, the header's width was still recorded, no
      // pixel buffer exists, and exactly one record was logged: the invalid-size warning naming
      // the file.
      if (decoded || picture.GetWidth() != 16383 || picture.GetPixels() || log.Records().size() != 1 ||
          !log.HasWarning("Image size of " + name + " is invalid", false))
        failed += std::string(" ") + extension;
    }
    return failed;
  };
  EXPECT_EQ(decodeAll(), "");
  // When peak memory cannot be measured, the reason is printed and only the checks above count.
  if (const char* why = PeakMemoryUnmeasurable()) {
    std::printf("peak not measured: %s\n", why);
    return;
  }
  // Repeats the decodes in a child process and measures how far its peak grew. It must stay under
  // 64 << 20 bytes (64 MiB), far below the 1 GiB one made buffer would take.
  const int64_t growth = PeakGrowthInChild([&] {
    decodeAll();
    return true;
  });
  EXPECT_GE(growth, 0);
  EXPECT_LT(growth, int64_t{64} << 20);
}

TEST(PictureCodecs, DecodesIntoASharedBlockOnlyWhenItFits) {
  TMemoryBlock block;
  // Exactly 1024 bytes: a 16 x 16 picture at four bytes a pixel.
  ASSERT_TRUE(block.Allocate(16 * 16 * 4, "Texture Memory"));
  const TRgbaImage image = fixtures::Gradient(16, 16, true);
  TPictureMEM picture;
  picture.SetMemoryBlock(&block);
  const Bytes fits = fixtures::EncodePng(image, PNG_COLOR_TYPE_RGB_ALPHA, 8, false);
  auto png = CreatePictureFormat("png");
  ASSERT_TRUE(DecodePicture(*png, {fits, "a.png", "a"}, picture));
  // The decoded pixels live in the block's own memory.
  EXPECT_EQ(picture.GetPixels(), block.Data());
  // 17 x 16 needs 1088 bytes, 64 more than the block holds, so decoding fails and logs that memory
  // could not be reserved.
  const Bytes tooBig = fixtures::EncodePng(fixtures::Gradient(17, 16, true), PNG_COLOR_TYPE_RGB_ALPHA, 8, false);
  TLogCapture capture;
  EXPECT_FALSE(DecodePicture(*png, {tooBig, "b.png", "b"}, picture));
  EXPECT_TRUE(capture.HasError("Could not reserve memory"));
}

}  // namespace
