// Decoding a set of PNG and WebP pictures (over 50 MB of pixels) through the
// picture decode road, beside the bare libpng and libwebp decode of the same
// bytes in the same run; then the same decode followed by the upload into
// texture pages through the OpenGL renderer (in the Xvfb window the bench
// script provides). Prints the ratios per format at the end.
#include <benchmark/benchmark.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphicslib/graphicsOGL.h"
#include "graphicslib/memory_block.h"
#include "graphicslib/picture_decode.h"
#include "graphicslib/picture_fixtures.h"
#include "graphicslib/sprite_texture.h"
#include "testsupport/gl_test_window.h"

namespace {

using fixtures::Bytes;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPictures = 7;  // 7 x 1920 x 1080 x 4 bytes = 58 MB of pixels

// Game-like art: smooth shading, some grain, a transparent border.
fixtures::TRgbaImage MakeArt(int seed) {
  // Four bytes a pixel gives 1920 x 1080 x 4 = 8,294,400 bytes per picture.
  fixtures::TRgbaImage art{kWidth, kHeight, std::vector<uint8_t>(size_t(kWidth) * kHeight * 4)};
  // Each seed starts the generator at a different value, so the seven pictures carry different
  // grain and colours.
  uint32_t random = 12345u + seed * 7919u;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // One linear congruential step per pixel. The shift keeps the top bits, and & 7 leaves a
      // grain from 0 to 7.
      random = random * 1664525u + 1013904223u;
      const int grain = (random >> 28) & 7;
      uint8_t* p = art.At(x, y);
      // Red is a horizontal ramp shifted per picture. At x = 960 the ramp gives 127 and seed 2
      // adds 60, so red is 187 plus grain, wrapped to a byte by the mask.
      p[0] = uint8_t((x * 255 / kWidth + seed * 30 + grain) & 0xFF);
      p[1] = uint8_t((y * 255 / kHeight + grain) & 0xFF);
      p[2] = uint8_t(((x + y) / 16 * 9 + seed) & 0xFF);
      // The border, 100 pixels left and right and 60 pixels top and bottom, is fully transparent;
      // the 1720 x 960 middle is opaque.
      const bool border = x < 100 || y < 60 || x >= kWidth - 100 || y >= kHeight - 60;
      p[3] = border ? 0 : 255;
    }
  return art;
}

struct TPictureSet {
  std::vector<Bytes> png;
  std::vector<Bytes> webp;
};

const TPictureSet& Pictures() {
  // Encoded once, on the first call, and kept for every benchmark.
  static const TPictureSet set = [] {
    TPictureSet s;
    for (int i = 0; i < kPictures; ++i) {
      const auto art = MakeArt(i);
      s.png.push_back(fixtures::EncodePng(art, PNG_COLOR_TYPE_RGB_ALPHA, 8, false));
      s.webp.push_back(fixtures::EncodeWebP(art, false));
    }
    return s;
  }();
  return set;
}

// One block shared by all decoders: the picture decodes and the bare decodes write their pixels
// into the same memory.
TMemoryBlock& Block() {
  static TMemoryBlock block;
  if (block.IsEmpty()) {
    block.Allocate(TMemoryBlock::BytesFromKB(0, 40000), "Texture Memory");
    std::memset(block.Data(), 0, static_cast<size_t>(block.Size()));  // no page faults inside a measurement
  }
  return block;
}

// Each iteration decodes the whole set into one TPictureMEM backed by the shared block, with a
// fresh format object for each file.
void DecodeOurs(benchmark::State& state, const std::vector<Bytes>& files, const char* extension) {
  TPictureMEM picture;
  picture.SetMemoryBlock(&Block());
  for (auto _ : state) {
    for (const Bytes& file : files) {
      auto format = CreatePictureFormat(extension);
      picture.SetTransparency(eTransparencyAlpha, 0);
      if (!DecodePicture(*format, {file, "bench", "bench"}, picture)) state.SkipWithError("decode failed");
      // Reading the first pixel keeps the compiler from dropping the decode.
      benchmark::DoNotOptimize(picture.GetPixels()[0]);
    }
  }
  // Counts decoded pixel bytes, not file bytes: 7 x 8,294,400 = 58,060,800 per iteration, so the
  // rates compare across formats.
  state.SetBytesProcessed(int64_t(state.iterations()) * files.size() * kWidth * kHeight * 4);
}

struct TMemoryReader {
  const Bytes* bytes;
  size_t position;
};

// libpng's read callback copies the next length bytes at the reader's cursor, then moves the
// cursor on.
void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* reader = static_cast<TMemoryReader*>(png_get_io_ptr(png));
  std::memcpy(data, reader->bytes->data() + reader->position, length);
  reader->position += length;
}

void BM_PngOurs(benchmark::State& state) { DecodeOurs(state, Pictures().png, "png"); }
void BM_WebPOurs(benchmark::State& state) { DecodeOurs(state, Pictures().webp, "webp"); }

// The least a program must do with libpng to get RGBA rows from the bytes.
void BM_PngBare(benchmark::State& state) {
  // The rows point into the shared block, 1920 x 4 = 7,680 bytes apart, so the bare decode writes
  // to the same memory as the picture decode.
  uint8_t* pixels = Block().Data();
  std::vector<png_bytep> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) rows[y] = pixels + size_t(y) * kWidth * 4;
  for (auto _ : state) {
    for (const Bytes& file : Pictures().png) {
      png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
      png_infop info = png_create_info_struct(png);
      TMemoryReader reader{&file, 0};
      png_set_read_fn(png, &reader, ReadFromMemory);
      png_read_info(png, info);
      // No transforms are requested; the files were encoded as 8-bit RGBA, so rows come out in the
      // wanted layout.
      png_read_update_info(png, info);
      png_read_image(png, rows.data());
      png_read_end(png, nullptr);
      png_destroy_read_struct(&png, &info, nullptr);
      benchmark::DoNotOptimize(pixels[0]);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Pictures().png.size() * kWidth * kHeight * 4);
}

void BM_WebPBare(benchmark::State& state) {
  uint8_t* pixels = Block().Data();
  for (auto _ : state) {
    for (const Bytes& file : Pictures().webp) {
      // Decodes straight into the block with an explicit size and a 7,680-byte stride; a null
      // return means failure.
      if (!WebPDecodeRGBAInto(file.data(), file.size(), pixels, size_t(kWidth) * kHeight * 4, kWidth * 4))
        state.SkipWithError("decode failed");
      benchmark::DoNotOptimize(pixels[0]);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Pictures().webp.size() * kWidth * kHeight * 4);
}

// A window and renderer whose texture pages the pictures are uploaded into.
class TUploadTarget {
 public:
  // If the window fails, no renderer is made and Ready stays false.
  TUploadTarget() : window_(kWidth, kHeight) {
    if (!window_.Ok()) return;
    gfx_ = std::make_unique<TGraphicsOGL>(nullptr, false, false, 4096, 0, 0, false);
    // The page size is 2048 or the device maximum, whichever is smaller.
    gfx_->SetTexturePageSize(std::min(gfx_->QueryMaxTextureSize(), 2048));
    TRect letterbox;
    ready_ = gfx_->Init({kWidth, kHeight}, {kWidth, kHeight}, letterbox);
  }
  bool Ready() const { return ready_; }
  TGraphicsOGL& Graphics() { return *gfx_; }

 private:
  TGLTestWindow window_;
  std::unique_ptr<TGraphicsOGL> gfx_;
  bool ready_ = false;
};

// Built by the first upload benchmark and kept, so both upload benchmarks share one window and
// renderer.
TUploadTarget& UploadTarget() {
  static TUploadTarget target;
  return target;
}

// Decode and upload, as a picture's first draw does; the pages are emptied
// again outside the measured time.
void DecodeAndUpload(benchmark::State& state, const std::vector<Bytes>& files, const char* extension) {
  TUploadTarget& target = UploadTarget();
  if (!target.Ready()) {
    state.SkipWithError("no OpenGL window for the upload");
    return;
  }
  TGraphicsOGL& gfx = target.Graphics();
  TPictureMEM picture;
  picture.SetMemoryBlock(&Block());
  std::vector<TSpriteTexture*> textures;
  for (auto _ : state) {
    for (const Bytes& file : files) {
      auto format = CreatePictureFormat(extension);
      picture.SetTransparency(eTransparencyAlpha, 0);
      TSpriteTexture* texture = nullptr;
      if (!DecodePicture(*format, {file, "bench", "bench"}, picture) ||
          !gfx.CreateSpriteTexture(texture, picture.GetPixels(), picture.GetBufferWidth(), picture.GetBufferHeight(),
                                   4, picture.GetStride(), false))
        state.SkipWithError("decode or upload failed");
      // Collected for release after the timed part of the iteration.
      textures.push_back(texture);
    }
    // Waits for the uploads to finish inside the timed part, so their cost is not pushed into the
    // next iteration.
    glFinish();
    // Release runs with the clock stopped, and each iteration starts on empty pages.
    state.PauseTiming();
    for (TSpriteTexture* texture : textures) gfx.ReleaseSpriteTexture(texture);
    textures.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * files.size() * kWidth * kHeight * 4);
}

void BM_PngOursUpload(benchmark::State& state) { DecodeAndUpload(state, Pictures().png, "png"); }
void BM_WebPOursUpload(benchmark::State& state) { DecodeAndUpload(state, Pictures().webp, "webp"); }

// Each format's bare benchmark is registered before the others, so every ratio compares runs from
// the same process.
BENCHMARK(BM_PngBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WebPBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WebPOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngOursUpload)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WebPOursUpload)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each benchmark's time per iteration for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Records each run's adjusted real time under its full name, then prints as the console reporter
  // does.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    for (const char* format : {"Png", "WebP"}) {
      // The keys carry the name suffix the library appends for MinTime(2.0); changing the min time
      // changes these names.
      const auto bare = times_.find(std::string("BM_") + format + "Bare/min_time:2.000");
      const auto ours = times_.find(std::string("BM_") + format + "Ours/min_time:2.000");
      const auto upload = times_.find(std::string("BM_") + format + "OursUpload/min_time:2.000");
      // Without a bare time there is nothing to divide by. The other lines print only if their run
      // exists; for example, 900 against 600 prints 1.500.
      if (bare == times_.end()) continue;
      if (ours != times_.end())
        std::printf("%s decode ratio (ours / bare library): %.3f\n", format, ours->second / bare->second);
      if (upload != times_.end())
        std::printf("%s decode and upload (ours) / bare library decode: %.3f\n", format,
                    upload->second / bare->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Builds the pictures before any benchmark starts, so encoding time falls in no measurement.
  Pictures();
  std::printf("%d PNG pictures (%zu bytes first) and %d WebP pictures of %dx%d, %.1f MB of pixels per set\n",
              kPictures, Pictures().png[0].size(), kPictures, kWidth, kHeight,
              kPictures * kWidth * kHeight * 4 / 1e6);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
