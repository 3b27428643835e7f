// Scaling of a picture with the FFmpeg scaler (savegame thumbnails from the
// captured screen).
#include <limits>

#include "baselib/log.h"
#include "graphicslib/picture_mem.h"

extern "C" {
#include <libswscale/swscale.h>
}

bool TPictureMEM::ResizeImage(const TPictureMEM& source, int width, int height, bool bottomUp) {
  SetSize(width, height);
  if (!source.pixels_ || width <= 0 || height <= 0) return false;
  if (!InitMemory(source.bytesPerPixel_ == 4, TPixelLayout{source.redFirst_, bottomUp})) return false;
  SetTransparency(source.GetTransparency(), source.GetTransparencyColor());
  SetAlpha();

  // Both sides keep their bytes in the source's order, so RGB24/RGBA serve
  // for either order; rows are scaled in storage order (no flip).
  const AVPixelFormat format = source.bytesPerPixel_ == 4 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
  SwsContext* context = sws_getCachedContext(nullptr, source.bufferWidth_, source.bufferHeight_, format, width,
                                             height, format, SWS_LANCZOS, nullptr, nullptr, nullptr);
  if (!context) {
    LOG_ERR("Cannot initialize the conversion context");
    FreePixels();
    return false;
  }
  const uint8_t* sourcePlanes[1] = {source.pixels_};
  const int sourceStrides[1] = {source.stride_};
  uint8_t* targetPlanes[1] = {pixels_};
  const int targetStrides[1] = {stride_};
  sws_scale(context, sourcePlanes, sourceStrides, 0, source.bufferHeight_, targetPlanes, targetStrides);
  sws_freeContext(context);
  return true;
}
