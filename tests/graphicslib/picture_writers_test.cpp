// PNG and WebP files written from picture memory and read back.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "graphicslib/picture_decode.h"
#include "graphicslib/picture_png.h"
#include "graphicslib/picture_webp.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Fixture for the writer tests: each file is written under dir_, and PathOf builds the full path,
// so the tests touch no other location.
class PictureWriters : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  TScratchDir dir_;
};

// A picture whose pixel i has colour number (i % colours) spread over RGB.
void MakeScreenshot(TPictureMEM& picture, int width, int height, int colours, bool alpha, TPixelLayout layout) {
  // SetSize comes before InitMemory. ASSERT_TRUE in this void helper returns early if memory setup
  // fails, and the calling test then stops at its own checks.
  picture.SetSize(width, height);
  ASSERT_TRUE(picture.InitMemory(alpha, layout));
  for (int y = 0; y < height; ++y) {
    uint8_t* p = picture.GetRow(y);
    for (int x = 0; x < width; ++x) {
      // Colour numbers cycle along the rows. With width 40 and 3 colours, pixel (1,1) is index 41,
      // colour 2, written as RGB (2, 6, 253).
      const int n = (y * width + x) % colours;
      // WritePixel returns the advanced pointer, so p walks the row. Alpha ramps as x*40 cut to a
      // byte, so x=7 gives 280&255=24, and it is 255 when alpha is off.
      p = picture.WritePixel(p, static_cast<uint8_t>(n), static_cast<uint8_t>(n * 3), static_cast<uint8_t>(255 - n),
                             static_cast<uint8_t>(alpha ? (x * 40) & 0xFF : 255));
    }
  }
}

// colorType stays -1 until a header is read. paletteEntries is 0 without a PLTE chunk.
// transparencyEntries is -1 without a tRNS chunk, which keeps "no chunk" apart from a chunk with
// zero entries.
struct TPngFacts {
  int colorType = -1;
  int paletteEntries = 0;
  int transparencyEntries = 0;
  std::map<std::string, std::string> texts;
  std::map<std::string, int> compression;
};

// Only png_read_info runs, so no pixel rows are decoded, and only text chunks placed before the
// image data are seen.
TPngFacts InspectPng(const Bytes& bytes) {
  TPngFacts facts;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Reader {
    const Bytes* bytes;
    size_t position;
  } reader{&bytes, 0};
  // The capture-free lambda converts to the plain callback libpng expects and finds the buffer
  // through the io pointer. Each call copies length bytes from position and moves position on.
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    std::copy_n(r->bytes->data() + r->position, length, data);
    r->position += length;
  });
  png_read_info(png, info);
  facts.colorType = png_get_color_type(png, info);
  png_colorp palette;
  // png_get_PLTE returns 0 when the chunk is absent, and the count is then forced to 0.
  if (png_get_PLTE(png, info, &palette, &facts.paletteEntries) == 0) facts.paletteEntries = 0;
  png_bytep alphas;
  png_color_16p color;
  if (png_get_tRNS(png, info, &alphas, &facts.transparencyEntries, &color) == 0) facts.transparencyEntries = -1;
  png_textp texts;
  // The count comes back as the return value, so the out-parameter for it is nullptr.
  int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i) {
    facts.texts[texts[i].key] = texts[i].text;
    facts.compression[texts[i].key] = texts[i].compression;
  }
  // Keys and texts point into the info struct, so they were copied into the maps before it is
  // destroyed here.
  png_destroy_read_struct(&png, &info, nullptr);
  return facts;
}

// Reads the file back, picks a decoder by the extension without a dot, and decodes into picture.
bool ReadBack(const std::string& path, const std::string& extension, TPictureMEM& picture) {
  const Bytes bytes = ReadBytes(path);
  auto format = CreatePictureFormat(extension);
  return DecodePicture(*format, {bytes, path, "shot"}, picture);
}

TEST_F(PictureWriters, PngColourTypeFollowsThePaletteRule) {
  struct Case {
    int colours;
    bool alpha;
    int colorType;
    int paletteEntries;
  };
  // The cases straddle the palette limit. Up to 255 distinct colours give a palette of exactly
  // that many entries, 256 gives plain RGB, and alpha gives RGBA even with 3 colours. With 40x20 =
  // 800 pixels, every colour number appears.
  const std::vector<Case> cases = {
      {200, false, PNG_COLOR_TYPE_PALETTE, 200},
      {255, false, PNG_COLOR_TYPE_PALETTE, 255},
      {256, false, PNG_COLOR_TYPE_RGB, 0},
      {3, true, PNG_COLOR_TYPE_RGB_ALPHA, 0},
  };
  for (const auto& c : cases) {
    // Each case is written from both pixel layouts and must give the same file facts.
    for (TPixelLayout layout : {TPixelLayout{true, false}, TPixelLayout{false, true}}) {
      TPictureMEM shot;
      MakeScreenshot(shot, 40, 20, c.colours, c.alpha, layout);
      const std::string path = PathOf("shot.png");
      TPicturePNG png;
      ASSERT_TRUE(png.Write(path, shot, 40, 20, shot.GetBytesPerPixel(), c.alpha)) << c.colours;
      TPngFacts facts = InspectPng(ReadBytes(path));
      EXPECT_EQ(facts.colorType, c.colorType) << c.colours;
      EXPECT_EQ(facts.paletteEntries, c.paletteEntries) << c.colours;
      // Every file carries text chunks: Title uncompressed, Description as zTXt, and a non-empty
      // Author.
      EXPECT_EQ(facts.texts["Title"], "Kestrovane");
      EXPECT_FALSE(facts.texts["Author"].empty());
      EXPECT_EQ(facts.compression["Description"], PNG_TEXT_COMPRESSION_zTXt);
      EXPECT_EQ(facts.compression["Title"], PNG_TEXT_COMPRESSION_NONE);

      TPictureMEM back;
      // No transparency on read. Without written alpha, every sampled pixel must then read back
      // with alpha 255.
      back.SetTransparency(eTransparencyNone, 0);
      ASSERT_TRUE(ReadBack(path, "png", back));
      // Samples the four corners of the 40x20 picture plus one interior pixel.
      for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {17, 13}, {39, 19}}) {
        EXPECT_EQ(back.GetPixel(x, y), shot.GetPixel(x, y)) << c.colours << " at " << x << "," << y;
        EXPECT_EQ(back.GetAlpha(x, y), c.alpha ? shot.GetAlpha(x, y) : 255);
      }
    }
  }
}

TEST_F(PictureWriters, ColourKeyIsWrittenAsTransparency) {
  // With 10 colours the key goes into a paletted file, whose tRNS holds one entry per palette
  // colour. With 300 colours only the read-back alpha is checked.
  for (int colours : {10, 300}) {
    TPictureMEM shot;
    MakeScreenshot(shot, 30, 10, colours, false, {});
    // Pixel (2,0) has colour 2, so every pixel of that colour becomes the key, while neighbour
    // (3,0) has colour 3 and stays opaque.
    shot.SetColorKey(static_cast<int32_t>(shot.GetPixel(2, 0)));
    const std::string path = PathOf("keyed.png");
    TPicturePNG png;
    ASSERT_TRUE(png.Write(path, shot, 30, 10, 3, false));
    const TPngFacts facts = InspectPng(ReadBytes(path));
    if (colours == 10) {
      EXPECT_EQ(facts.transparencyEntries, 10);
    }
    TPictureMEM back;
    // Alpha transparency on read turns the keyed colour into alpha 0.
    back.SetTransparency(eTransparencyAlpha, 0);
    ASSERT_TRUE(ReadBack(path, "png", back));
    EXPECT_EQ(back.GetAlpha(2, 0), 0) << colours;
    EXPECT_EQ(back.GetAlpha(3, 0), 255) << colours;
  }
}

TEST_F(PictureWriters, WebPReadsBackAtQuality85) {
  for (TPixelLayout layout : {TPixelLayout{true, false}, TPixelLayout{false, true}}) {
    TPictureMEM shot;
    shot.SetSize(64, 48);
    ASSERT_TRUE(shot.InitMemory(false, layout));
    for (int y = 0; y < 48; ++y) {
      uint8_t* p = shot.GetRow(y);
      for (int x = 0; x < 64; ++x) p = shot.WritePixel(p, uint8_t(x * 4), uint8_t(y * 5), 128, 255);
    }
    const std::string path = PathOf("thumb.webp");
    TPictureWebP webp;
    ASSERT_TRUE(webp.Write(path, shot, 64, 48, 3, false));
    TPictureMEM back;
    ASSERT_TRUE(ReadBack(path, "webp", back));
    EXPECT_EQ(back.GetWidth(), 64);
    for (auto [x, y] : {std::pair{4, 4}, {60, 4}, {30, 40}}) {
      const uint32_t a = back.GetPixel(x, y), b = shot.GetPixel(x, y);
      // Lossy output is compared per byte at shifts 0, 8 and 16 within 12. For pixel (60,4) the
      // source is (240, 20, 128).
      for (int shift : {0, 8, 16}) EXPECT_NEAR(int((a >> shift) & 0xFF), int((b >> shift) & 0xFF), 12);
      EXPECT_EQ(back.GetAlpha(x, y), 255);
    }
  }
}

TEST_F(PictureWriters, FailedWritesAnswerFalse) {
  TPictureMEM shot;
  MakeScreenshot(shot, 16, 16, 300, false, {});
  TLogCapture capture;
  TPicturePNG png;
  TPictureWebP webp;
  EXPECT_FALSE(png.Write(PathOf("missing/dir/a.png"), shot, 16, 16, 3, false));
  EXPECT_TRUE(capture.HasWarning("Could not create png-file " + PathOf("missing/dir/a.png"), false));
  EXPECT_FALSE(webp.Write(PathOf("missing/dir/a.webp"), shot, 16, 16, 3, false));
  // A name holding a NUL names no file, least of all the one it would be cut to.
  for (const char* extension : {".png", ".webp"}) {
    const std::string cut = PathOf(std::string("cut") + extension);
    TPictureFormat& writer = extension == std::string(".png") ? static_cast<TPictureFormat&>(png) : webp;
    // The explicit length 5 keeps the NUL inside the string, so the name is longer than its
    // C-string form.
    EXPECT_FALSE(writer.Write(cut + std::string("\0junk", 5), shot, 16, 16, 3, false)) << extension;
    EXPECT_FALSE(fs::exists(cut)) << extension;
  }
  // A full disk shows only when the bytes are flushed.
  if (fs::exists("/dev/full")) {
    capture.Clear();
    EXPECT_FALSE(png.Write("/dev/full", shot, 16, 16, 3, false));
    EXPECT_TRUE(capture.HasWarning("Error writing png-file /dev/full", false));
    EXPECT_FALSE(webp.Write("/dev/full", shot, 16, 16, 3, false));
    EXPECT_TRUE(capture.HasWarning("Error writing webp-file /dev/full", false));
  }
  // Wider than a WebP can be: the encoder refuses, and so does the writer.
  TPictureMEM wide;
  // 16384 is one more than the largest width WebP allows.
  MakeScreenshot(wide, 16384, 1, 5, false, {});
  capture.Clear();
  EXPECT_FALSE(webp.Write(PathOf("wide.webp"), wide, 16384, 1, 3, false));
  EXPECT_TRUE(capture.HasWarning("Error writing webp-file", true));

  // The picture was never sized or given memory, and both writers must refuse it.
  TPictureMEM empty;
  EXPECT_FALSE(png.Write(PathOf("b.png"), empty, 16, 16, 3, false));
  EXPECT_FALSE(webp.Write(PathOf("b.webp"), empty, 16, 16, 3, false));
}

}  // namespace
