// Reading the window's back buffer and writing it as PNG.
#include "ksplayer/main/frameCapture.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "baselib/file.h"
#include "baselib/log.h"
#include "graphicslib/gl_client_state.h"
#include "graphicslib/picture.h"
#include "graphicslib/picture_png.h"
#include "ksplayer/main/staticSetup.h"

// A missing, zero, negative or non-numeric KSPLAYER_CAPTURE_FRAME (atoi gives 0 for text) falls
// back to frame 1; a missing path becomes an empty one, which IsActive treats as capturing
// nothing.
TFrameCapture TFrameCapture::FromEnvironment() {
  const char* path = std::getenv("KSPLAYER_CAPTURE");
  const char* frame = std::getenv("KSPLAYER_CAPTURE_FRAME");
  const int number = frame ? std::atoi(frame) : 1;
  return TFrameCapture(path ? path : "", number > 0 ? number : 1);
}

void TFrameCapture::OnFramePainted() {
  // count_ grows only while active: with frame_ 3, the first two calls return and the third
  // writes. done_ is set before the write, so a failed write is not tried again.
  if (!IsActive() || ++count_ < frame_) return;
  done_ = true;
  if (!WriteWindowPicture()) LOG_ERR("Could not write the captured frame to '%s'", path_.c_str());
}

bool TFrameCapture::WriteWindowPicture() {
  SDL_Window* window = ShellState().window;
  if (!window) return false;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  if (width <= 0 || height <= 0) return false;
  // Converting to size_t before multiplying keeps a large window from overflowing int; 1920 by
  // 1080 needs 6,220,800 bytes of RGB.
  auto pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * height * 3);
  // Quads the renderer still holds belong to this picture.
  FlushPendingDraws();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  // Rows of three-byte pixels need not fill whole words. At width 1366 a row is 4098 bytes, and
  // the default alignment of 4 would pad it to 4100 and run past the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.get());

  TPictureIO picture;
  picture.SetPixelData(std::move(pixels), width, height, false, true, true);
  return SaveCapturedFrame(picture, path_);
}

bool SaveCapturedFrame(const TPictureMEM& picture, const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  if (!TPicturePNG().Encode(picture, picture.GetBufferWidth(), picture.GetBufferHeight(), picture.GetBytesPerPixel(),
                            picture.HasAlpha(), bytes)) {
    LOG_ERR("The captured frame cannot be encoded as PNG for '%s'", path.c_str());
    return false;
  }
  TFile out;
  if (!out.OpenReplacing(path, 0666)) return false;
  out.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  return out.Commit();
}
