// Writes the seed corpus of the picture loading fuzzer: one small picture of
// each codec and entry encoding, made by the test fixtures, behind the three
// control bytes picture_load_fuzz reads first. Built with the fuzzers, run by
// hand when the fixtures or the input layout change:
//   build-fuzz/fuzz/picture_load_seeds [DIRECTORY]
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphicslib/picture_fixtures.h"

namespace {

using fixtures::Bytes;

struct TSeed {
  std::string name;
  uint8_t selector;  // extension index (bits 0-2) and transparency kind + 1 (bits 3-4)
  uint8_t encoding;  // index into the fuzzer's entry encodings
  Bytes file;
};

std::vector<TSeed> MakeSeeds() {
  const fixtures::TRgbaImage image = fixtures::Gradient(8, 6, true);
  const Bytes png = fixtures::EncodePng(image, PNG_COLOR_TYPE_RGBA, 8, false);
  const fixtures::TGifSpec gif{4,    4, std::vector<uint8_t>(16, 1), {0, 0, 0, 255, 255, 255},
                               {9, 9, 9, 200, 0, 0, 0, 200, 0, 0, 0, 200},
                               true, fixtures::GifComment("a,b"), 0};
  const std::vector<uint8_t> palette(768, 40);
  return {
      {"png_rgba", 0 | (3 << 3), 0, png},
      {"png_scrambled_header", 0 | (3 << 3), 1, png},
      {"png_interlaced_grey16", 0, 2, fixtures::EncodePng(image, PNG_COLOR_TYPE_GRAY, 16, true)},
      {"png_palette_trns", 0 | (2 << 3), 0,
       fixtures::EncodePalettePng(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, 4, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9},
                                  {0, 128})},
      {"webp_lossless", 1, 1, fixtures::EncodeWebP(image, true)},
      {"webp_lossy", 1, 0, fixtures::EncodeWebP(image, false)},
      {"jpg_colour", 2 | (2 << 3), 0, fixtures::EncodeJpeg(image, fixtures::TJpegKind::Color, 80)},
      {"jpg_cmyk", 2, 3, fixtures::EncodeJpeg(image, fixtures::TJpegKind::Cmyk, 80)},
      {"gif_local_table", 3 | (2 << 3), 0, fixtures::EncodeGif(gif)},
      {"pcx_palette", 4 | (2 << 3), 0, fixtures::EncodePcxPalette(4, 4, std::vector<uint8_t>(16, 7), palette, 4)},
      {"pcx_rgb", 4, 4, fixtures::EncodePcxRgb(image, 8)},
  };
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : KS_SOURCE_DIR "/fuzz/corpus/picture_load_fuzz";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const std::vector<TSeed> seeds = MakeSeeds();
  for (const TSeed& seed : seeds) {
    std::ofstream out(dir / seed.name, std::ios::binary);
    out.put(static_cast<char>(seed.selector)).put(static_cast<char>(seed.encoding)).put(0);  // colour key 0
    out.write(reinterpret_cast<const char*>(seed.file.data()), static_cast<std::streamsize>(seed.file.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "Cannot write %s\n", (dir / seed.name).c_str());
      return 1;
    }
  }
  std::printf("%zu seeds in %s\n", seeds.size(), dir.c_str());
  return 0;
}
