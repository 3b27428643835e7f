// PNG writing through libpng: screenshots with three text chunks, written as
// a palette picture when they use fewer than 256 colours.
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "baselib/log.h"
#include "graphicslib/output_file.h"
#include "graphicslib/picture_mem.h"
#include "graphicslib/picture_png.h"

namespace {

// Texts of the chunks every written picture carries.
constexpr const char* kTitleText = "Kestrovane";
constexpr const char* kAuthorText = "Kestrovane Team";
// No web address: we name none that we do not own.
constexpr const char* kDescriptionText = "Kestrovane adventure player";

constexpr const char* kWriteFailure = "Error writing png-file %s";

// Palettes stay below 256 entries so the colour key can always find a slot.
constexpr size_t kMaxPaletteColors = 255;

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// The distinct colours of the picture in order of first appearance, up to
// one more than a palette holds (then the picture is written as RGB).
std::vector<uint32_t> CollectColors(const TPictureMEM& picture, int width, int height, int bytesPerPixel) {
  std::vector<uint32_t> colors;
  std::unordered_map<uint32_t, int> seen;
  for (int y = 0; y < height; ++y) {
    const uint8_t* pixel = picture.GetRow(y);
    for (int x = 0; x < width; ++x, pixel += bytesPerPixel) {
      const uint32_t color = pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
      if (!colors.empty() && colors.back() == color) continue;
      if (seen.emplace(color, static_cast<int>(colors.size())).second) {
        colors.push_back(color);
        if (colors.size() > kMaxPaletteColors) return colors;
      }
    }
  }
  return colors;
}

// Everything one write needs, so the long-jump target stays in one frame.
struct TPngWriteJob {
  const TPictureMEM* picture;
  int width;
  int height;
  int bytesPerPixel;
  bool alpha;
  std::vector<uint32_t> palette;
  // Scratch of the writing step, kept here because a libpng error long-jumps
  // out of that step without running destructors.
  std::vector<uint8_t> row;
  std::vector<png_color> entries;
  std::vector<png_byte> alphas;
  std::unordered_map<uint32_t, uint8_t> indexOf;
};

[[gnu::noinline]] void WritePixels(png_structp png, png_infop info, TPngWriteJob& job) {
  png_text texts[3] = {};
  texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
  texts[0].key = const_cast<char*>("Title");
  texts[0].text = const_cast<char*>(kTitleText);
  texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
  texts[1].key = const_cast<char*>("Author");
  texts[1].text = const_cast<char*>(kAuthorText);
  texts[2].compression = PNG_TEXT_COMPRESSION_zTXt;
  texts[2].key = const_cast<char*>("Description");
  texts[2].text = const_cast<char*>(kDescriptionText);
  png_set_text(png, info, texts, 3);

  const TPictureMEM& picture = *job.picture;
  const bool colorKey = picture.GetTransparency() == eTransparencyColorKey;
  const int32_t key = picture.GetTransparencyColor();
  const bool usePalette = !job.alpha && job.palette.size() <= kMaxPaletteColors;
  const int colorType = job.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : usePalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, job.width, job.height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);

  if (usePalette) {
    auto& entries = job.entries;
    auto& alphas = job.alphas;
    auto& indexOf = job.indexOf;
    for (uint32_t stored : job.palette) {
      uint8_t r, g, b, a;
      const uint8_t bytes[4] = {uint8_t(stored), uint8_t(stored >> 8), uint8_t(stored >> 16), 255};
      picture.ReadPixel(bytes, r, g, b, a);
      indexOf.emplace(stored, static_cast<uint8_t>(entries.size()));
      entries.push_back({r, g, b});
      alphas.push_back(TPictureMEM::MatchesColorKey(r, g, b, key) ? 0 : 255);
    }
    png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    if (colorKey) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    png_write_info(png, info);
    job.row.resize(static_cast<size_t>(job.width));
    for (int y = 0; y < job.height; ++y) {
      const uint8_t* pixel = picture.GetRow(y);
      for (int x = 0; x < job.width; ++x, pixel += job.bytesPerPixel)
        job.row[static_cast<size_t>(x)] = indexOf[pixel[0] | (pixel[1] << 8) | (pixel[2] << 16)];
      png_write_row(png, job.row.data());
    }
  } else {
    if (!job.alpha && colorKey) {
      png_color_16 transparent = {};
      transparent.red = key & 0xFF;
      transparent.green = (key >> 8) & 0xFF;
      transparent.blue = (key >> 16) & 0xFF;
      png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    const int channels = job.alpha ? 4 : 3;
    job.row.resize(static_cast<size_t>(job.width) * channels);
    for (int y = 0; y < job.height; ++y) {
      const uint8_t* pixel = picture.GetRow(y);
      uint8_t* out = job.row.data();
      for (int x = 0; x < job.width; ++x) {
        uint8_t r, g, b, a;
        pixel = picture.ReadPixel(pixel, r, g, b, a);
        *out++ = r;
        *out++ = g;
        *out++ = b;
        if (channels == 4) *out++ = job.bytesPerPixel == 4 ? a : 255;
      }
      png_write_row(png, job.row.data());
    }
  }
  png_write_end(png, info);
}

// libpng's output when the bytes stay in memory. libpng is C: nothing may
// unwind through it, so a failed allocation becomes libpng's own error.
void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}

void NoFlush(png_structp) {}

// Runs libpng over the job into the file, or into `bytes` without one.
bool EncodeJob(TPngWriteJob& job, std::FILE* file, std::vector<uint8_t>* bytes) {
  if (!job.alpha) job.palette = CollectColors(*job.picture, job.width, job.height, job.bytesPerPixel);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool written = false;
  if (png && info && !setjmp(png_jmpbuf(png))) {
    if (file)
      png_init_io(png, file);
    else
      png_set_write_fn(png, bytes, AppendToBytes, NoFlush);
    WritePixels(png, info, job);
    written = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return written;
}

}  // namespace

bool TPicturePNG::Write(const std::string& fileName, const TPictureMEM& picture, int width, int height,
                        int bytesPerPixel, bool alpha) {
  if (bytesPerPixel != picture.GetBytesPerPixel()) {
    LOG_WARN(kWriteFailure, fileName.c_str());
    return false;
  }
  TOutputFile file = OpenForWriting(fileName, picture, width, height, kWriteFailure);
  if (!file) return false;
  TPngWriteJob job{&picture, width, height, bytesPerPixel, alpha, {}, {}, {}, {}, {}};
  const bool written = EncodeJob(job, file.get(), nullptr);
  if (!CloseOutputFile(std::move(file)) || !written) {
    LOG_WARN(kWriteFailure, fileName.c_str());
    return false;
  }
  return true;
}

bool TPicturePNG::Encode(const TPictureMEM& picture, int width, int height, int bytesPerPixel, bool alpha,
                         std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (bytesPerPixel != picture.GetBytesPerPixel() || !HasWriteArea(picture, width, height)) return false;
  TPngWriteJob job{&picture, width, height, bytesPerPixel, alpha, {}, {}, {}, {}, {}};
  if (EncodeJob(job, nullptr, &bytes)) return true;
  bytes.clear();
  return false;
}
