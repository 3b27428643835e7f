// Codec choice and the header-buffer-data sequence of a picture decode.
#include "graphicslib/picture_decode.h"

#include <cctype>

#include "baselib/log.h"
#include "graphicslib/picture_gif.h"
#include "graphicslib/picture_jpg.h"
#include "graphicslib/picture_pcx.h"
#include "graphicslib/picture_png.h"
#include "graphicslib/picture_webp.h"

// Only the first three letters are compared, so "webp" gives the WebP codec and "pngx" the PNG
// one. "jpeg" becomes "JPE" and gets null, as does any extension shorter than three characters.
std::unique_ptr<TPictureFormat> CreatePictureFormat(std::string_view extension) {
  if (extension.size() < 3) return nullptr;
  char prefix[4] = {};
  // The cast to unsigned char keeps std::toupper defined for bytes above 127.
  for (size_t i = 0; i < 3; ++i) prefix[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(extension[i])));
  const std::string_view key(prefix, 3);
  if (key == "PNG") return std::make_unique<TPicturePNG>();
  if (key == "WEB") return std::make_unique<TPictureWebP>();
  if (key == "JPG") return std::make_unique<TPictureJPG>();
  if (key == "GIF") return std::make_unique<TPictureGIF>();
  if (key == "PCX") return std::make_unique<TPicturePCX>();
  return nullptr;
}

void MarkHeaderRead(TSprite& sprite) {
  sprite.SetAlpha();
  if (sprite.GetTransparency() == eTransparencyUndefined) sprite.SetTransparency(eTransparencyAlpha, 0);
}

// Close runs on every path, after a failed header as well, so no codec state outlives the call.
bool DecodePicture(TPictureFormat& format, const TPictureInput& input, TPictureMEM& picture, TPixelLayout layout) {
  int width = 0, height = 0;
  if (!format.ReadHeader(input, width, height)) {
    format.Close();
    return false;
  }
  // The transparency is settled before the pixels are read, because the GIF and JPEG readers check
  // it for a colour key while decoding.
  MarkHeaderRead(picture);
  picture.SetSize(width, height);
  // The limit is checked first so that an oversized header never allocates. The buffer is always
  // made with alpha, giving the 4-byte layout that HasDecodeBuffer demands.
  if (picture.IsOverSizeLimit() || !picture.InitMemory(true, layout)) {
    format.Close();
    return false;
  }
  if (!format.ReadData(input, picture)) {
    format.Close();
    LOG_WARN("Error reading data from image %s", input.fileName.c_str());
    return false;
  }
  format.Close();
  return true;
}
