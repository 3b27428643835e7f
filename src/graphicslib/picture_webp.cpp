// WebP reading through libwebp from a bounded byte window, decoded straight
// into the picture's buffer in its byte and row order.
#include "graphicslib/picture_webp.h"

#include <webp/decode.h>

#include <algorithm>

#include "baselib/log.h"
#include "graphicslib/picture_mem.h"

// Forgets the input that ReadHeader accepted, so any later ReadData fails until a new ReadHeader
// succeeds.
bool TPictureWebP::Close() {
  input_ = nullptr;
  return true;
}

// Reads only the bitstream features. On success it keeps the input's address and the size, and
// ReadData relies on both.
bool TPictureWebP::ReadHeader(const TPictureInput& input, int& width, int& height) {
  Close();
  if (input.bytes.empty()) return false;
  const auto bytes = input.bytes;
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
  if (status != VP8_STATUS_OK) {
    LOG_ERR("File %s %s has wrong format, error %d", input.entryBaseName.c_str(), input.fileName.c_str(),
            static_cast<int>(status));
    Close();
    return false;
  }
  input_ = &input;
  width_ = width = features.width;
  height_ = height = features.height;
  return true;
}

bool TPictureWebP::ReadData(const TPictureInput& input, TPictureMEM& picture) {
  // Only the same input object that the last successful ReadHeader accepted is decoded, and only
  // into a buffer that HasDecodeBuffer accepts for that size.
  if (input_ != &input || !HasDecodeBuffer(picture, width_, height_)) {
    Close();
    return false;
  }
  const auto bytes = input.bytes;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    Close();
    return false;
  }
  // libwebp writes four bytes per pixel in the picture's byte order straight into its buffer. With
  // flip set, it writes the last row first, so no conversion pass follows.
  config.output.colorspace = picture.IsRedFirst() ? MODE_RGBA : MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = picture.GetPixels();
  config.output.u.RGBA.stride = picture.GetStride();
  config.output.u.RGBA.size = static_cast<size_t>(picture.GetDataSize());
  config.options.flip = picture.IsBottomUp() ? 1 : 0;
  const bool decoded = WebPDecode(bytes.data(), bytes.size(), &config) == VP8_STATUS_OK;
  // Because the memory is external, freeing the decode buffer leaves the picture's pixels alone.
  // The Close after it means each ReadData needs its own ReadHeader.
  WebPFreeDecBuffer(&config.output);
  Close();
  return decoded;
}
