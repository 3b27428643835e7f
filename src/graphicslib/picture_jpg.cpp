// JPEG reading from a bounded byte window. libjpeg reports errors through a
// long jump to our error manager; only plain data lives in the frames it
// skips. Colour and grey pictures are converted by the library straight into
// the picture's rows; CMYK goes through one scratch row.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "graphicslib/picture_jpg.h"
#include "graphicslib/picture_mem.h"

namespace {

// Working memory libjpeg may take for one picture; more makes it fail
// instead of exhausting the machine. A progressive picture keeps every
// coefficient: three components of two bytes per pixel, within twice the
// bytes of the largest picture buffer.
constexpr long kMaxDecoderMemory = 2 * TPictureMEM::kMaxBytes;

struct TJpegErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<TJpegErrorManager*>(info->err)->jump, 1); }
void JpegOutputMessage(j_common_ptr) {}

// A decompressor over the input; destroyed with the object.
struct TJpegDecoder {
  jpeg_decompress_struct info{};
  TJpegErrorManager errors{};
  volatile bool created = false;

  ~TJpegDecoder() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

// Creates the decompressor and reads the header; must run under the jump
// target set by the caller.
void StartReading(TJpegDecoder& decoder, const TPictureInput& input) {
  jpeg_create_decompress(&decoder.info);
  decoder.created = true;
  decoder.info.mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(&decoder.info, input.bytes.data(), static_cast<unsigned long>(input.bytes.size()));
  jpeg_read_header(&decoder.info, TRUE);
}

void PrepareErrors(TJpegDecoder& decoder) {
  decoder.info.err = jpeg_std_error(&decoder.errors.base);
  decoder.errors.base.error_exit = JpegErrorExit;
  decoder.errors.base.output_message = JpegOutputMessage;
}

// Converts a CMYK row to the picture's pixels. Adobe's files store the
// channels inverted, which is what the Adobe marker tells.
[[gnu::noinline]] void WriteCmykRow(const TPictureMEM& picture, const uint8_t* cmyk, uint8_t* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4) {
    const unsigned c = inverted ? cmyk[0] : 255u - cmyk[0];
    const unsigned m = inverted ? cmyk[1] : 255u - cmyk[1];
    const unsigned y = inverted ? cmyk[2] : 255u - cmyk[2];
    const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
    out = picture.WritePixel(out, static_cast<uint8_t>(c * k / 255), static_cast<uint8_t>(m * k / 255),
                             static_cast<uint8_t>(y * k / 255), 255);
  }
}

}  // namespace

bool TPictureJPG::ReadHeader(const TPictureInput& input, int& width, int& height) {
  if (input.bytes.empty()) return false;
  TJpegDecoder decoder;
  PrepareErrors(decoder);
  if (setjmp(decoder.errors.jump)) return false;
  StartReading(decoder, input);
  width_ = width = static_cast<int>(decoder.info.image_width);
  height_ = height = static_cast<int>(decoder.info.image_height);
  return true;
}

bool TPictureJPG::ReadData(const TPictureInput& input, TPictureMEM& picture) {
  if (input.bytes.empty() || !HasDecodeBuffer(picture, width_, height_)) return false;
  TJpegDecoder decoder;
  // Sized before the jump target: nothing it skips may change afterwards.
  std::vector<uint8_t> cmykRow(static_cast<size_t>(width_) * 4);
  PrepareErrors(decoder);
  if (setjmp(decoder.errors.jump)) return false;
  StartReading(decoder, input);
  jpeg_decompress_struct& info = decoder.info;
  if (static_cast<int>(info.image_width) != width_ || static_cast<int>(info.image_height) != height_) return false;

  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  if (cmyk) {
    info.out_color_space = JCS_CMYK;
  } else {
    // The library's extended colour spaces fill the alpha byte with 255.
    info.out_color_space = picture.IsRedFirst() ? JCS_EXT_RGBA : JCS_EXT_BGRA;
  }
  jpeg_start_decompress(&info);
  if (static_cast<int>(info.output_width) != width_ || static_cast<int>(info.output_height) != height_) return false;

  const bool colorKey = picture.GetTransparency() == eTransparencyColorKey;
  const bool invertedCmyk = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    uint8_t* row = picture.GetRow(static_cast<int>(info.output_scanline));
    JSAMPROW target = cmyk ? cmykRow.data() : row;
    if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
    if (cmyk) WriteCmykRow(picture, cmykRow.data(), row, width_, invertedCmyk);
    if (colorKey) picture.ApplyColorKeyToRow(row, picture.GetTransparencyColor());
  }
  jpeg_finish_decompress(&info);
  return true;
}
