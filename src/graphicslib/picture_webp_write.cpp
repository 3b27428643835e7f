// WebP writing through libwebp: savegame thumbnails, lossy at quality 85.
// Failure of the encoder or of the file is answered, not swallowed.
#include <webp/encode.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "baselib/log.h"
#include "graphicslib/output_file.h"
#include "graphicslib/picture_mem.h"
#include "graphicslib/picture_webp.h"

namespace {

// The preset is built with this quality, and then its quality is overwritten with
// kThumbnailQuality, so only the preset's other settings come from it.
constexpr float kDefaultQuality = 75.0f;
constexpr float kThumbnailQuality = 85.0f;
constexpr const char* kWriteFailure = "Error writing webp-file %s";

// Writer callback for WebPEncode, with custom_ptr holding the open FILE. When fwrite stores fewer
// bytes than asked, the callback answers 0, which makes the encoder stop and report failure.
int WriteToFile(const uint8_t* data, size_t size, const WebPPicture* picture) {
  auto* file = static_cast<std::FILE*>(picture->custom_ptr);
  return std::fwrite(data, 1, size, file) == size ? 1 : 0;
}

// Frees only the buffers held inside the WebPPicture. The struct itself lives on the stack.
struct TWebPPictureFree {
  void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};

}  // namespace

bool TPictureWebP::Write(const std::string& fileName, const TPictureMEM& picture, int width, int height,
                         int bytesPerPixel, bool alpha) {
  TOutputFile file = OpenForWriting(fileName, picture, width, height, kWriteFailure);
  if (!file) return false;
  WebPPicture webpPicture;
  WebPConfig config;
  if (!WebPPictureInit(&webpPicture) || !WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, kDefaultQuality)) {
    LOG_WARN(kWriteFailure, fileName.c_str());
    return false;
  }
  config.quality = kThumbnailQuality;

  // The encoder takes top-down red, green, blue, alpha rows; widen, reorder
  // and flip into one scratch copy.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  // Rows are read top to bottom through GetRow. ReadPixel fills one red, green, blue, alpha
  // quadruple and answers the next source pixel. For example, 160 x 90 gives 160*90*4 = 57600
  // scratch bytes.
  uint8_t* out = rgba.data();
  for (int y = 0; y < height; ++y) {
    const uint8_t* pixel = picture.GetRow(y);
    for (int x = 0; x < width; ++x) {
      pixel = picture.ReadPixel(pixel, out[0], out[1], out[2], out[3]);
      out += 4;
    }
  }
  webpPicture.width = width;
  webpPicture.height = height;
  webpPicture.use_argb = 1;
  // From here on, every return frees the buffer the import allocates in the picture.
  std::unique_ptr<WebPPicture, TWebPPictureFree> owned(&webpPicture);
  if (!WebPPictureImportRGBA(&webpPicture, rgba.data(), width * 4)) {
    LOG_WARN(kWriteFailure, fileName.c_str());
    return false;
  }
  webpPicture.writer = WriteToFile;
  webpPicture.custom_ptr = file.get();
  const bool encoded = WebPEncode(&config, &webpPicture) != 0;
  // The file is closed before the encoder's result is judged, so it is closed on encoder failure
  // too. Either failure gives one warning and false.
  if (!CloseOutputFile(std::move(file)) || !encoded) {
    LOG_WARN(kWriteFailure, fileName.c_str());
    return false;
  }
  return true;
}
