// PNG reading through libpng from a bounded byte window. libpng decodes
// straight into the picture's rows in the picture's byte and row order, so
// the only extra pass is the one the transparency kind asks for.
#include <csetjmp>
#include <cstring>
#include <vector>

#include "graphicslib/picture_mem.h"
#include "graphicslib/picture_png.h"

namespace {

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<TPicturePNG::TReadState*>(png_get_io_ptr(png));
  const auto& bytes = state->input->bytes;
  if (length > bytes.size() - state->position) png_error(png, "read past the end of the picture");
  const size_t start = state->position;
  std::memcpy(data, bytes.data() + start, length);
  state->position += length;
}

// Applies what the transparency kind asks of decoded 4-byte pixels.
[[gnu::noinline]] void ApplyTransparency(TPictureMEM& picture, bool imageHasAlpha) {
  const int kind = picture.GetTransparency();
  const int width = picture.GetBufferWidth();
  if (kind == eTransparencyAlpha && imageHasAlpha) {
    // Invisible pixels lose their colour so filtering never bleeds it.
    for (int y = 0; y < picture.GetBufferHeight(); ++y) {
      uint8_t* pixel = picture.GetRow(y);
      for (int x = 0; x < width; ++x, pixel += 4)
        if (pixel[3] == 0) pixel[0] = pixel[1] = pixel[2] = 0;
    }
  } else if (kind == eTransparencyColorKey) {
    for (int y = 0; y < picture.GetBufferHeight(); ++y)
      picture.ApplyColorKeyToRow(picture.GetRow(y), picture.GetTransparencyColor());
  }
}

}  // namespace

TPicturePNG::~TPicturePNG() { Close(); }

bool TPicturePNG::Close() {
  if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  png_ = nullptr;
  info_ = nullptr;
  return true;
}

bool TPicturePNG::ReadHeader(const TPictureInput& input, int& width, int& height) {
  Close();
  readState_ = {&input, 0};
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png_) return false;
  info_ = png_create_info_struct(png_);
  if (!info_) {
    Close();
    return false;
  }
  if (setjmp(png_jmpbuf(png_))) {
    Close();
    return false;
  }
  png_set_user_limits(png_, TPictureMEM::kMaxSide, TPictureMEM::kMaxSide);
  png_set_read_fn(png_, &readState_, PngRead);
  png_read_info(png_, info_);

  png_uint_32 w = 0, h = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png_, info_, &w, &h, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  if (bitDepth == 16) png_set_scale_16(png_);
  if (bitDepth < 8) png_set_packing(png_);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png_);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png_);
  const bool hasTransparencyChunk = png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
  if (hasTransparencyChunk) png_set_tRNS_to_alpha(png_);
  hasAlpha_ = hasTransparencyChunk || (colorType & PNG_COLOR_MASK_ALPHA) != 0;
  // Pictures always decode to 4 bytes per pixel; opaque ones get alpha 255.
  if (!hasAlpha_) png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png_);

  width_ = width = static_cast<int>(w);
  height_ = height = static_cast<int>(h);
  return true;
}

bool TPicturePNG::ReadData(const TPictureInput& input, TPictureMEM& picture) {
  if (!png_ || readState_.input != &input || !HasDecodeBuffer(picture, width_, height_)) {
    Close();
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) rows[static_cast<size_t>(y)] = picture.GetRow(y);
  const bool decoded = DecodeRows(rows.data(), !picture.IsRedFirst());
  Close();
  if (decoded) ApplyTransparency(picture, hasAlpha_);
  return decoded;
}

bool TPicturePNG::DecodeRows(png_bytep* rows, bool blueFirst) {
  if (setjmp(png_jmpbuf(png_))) return false;
  if (blueFirst) png_set_bgr(png_);
  png_read_update_info(png_, info_);
  if (png_get_rowbytes(png_, info_) != static_cast<size_t>(width_) * 4) png_error(png_, "unexpected row size");
  png_read_image(png_, rows);
  // The pixels are complete; a damaged tail after them costs nothing.
  if (!setjmp(png_jmpbuf(png_))) png_read_end(png_, nullptr);
  return true;
}
