// Screen capture: the frame drawn so far is read from the framebuffer (the
// game's own size), into the capture block that was sized on resize.
#include <GL/glew.h>

#include <algorithm>
#include <cstring>

#include "graphicslib/graphicsOGL.h"

uint8_t* TGraphicsOGL::ReadFrame(int& width, int& height) {
  if (captureBlock_.IsEmpty()) return nullptr;
  FlushSprites();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (framebufferInUse_) {
    width = static_cast<int>(drawingWidth_);
    height = static_cast<int>(drawingHeight_);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &previous);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer_);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, captureBlock_.Data());
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
    if (previous == 0) glReadBuffer(GL_BACK);
  } else {
    width = letterbox_.width;
    height = letterbox_.height;
    glReadBuffer(GL_BACK);
    glReadPixels(letterbox_.x, windowHeight_ - letterbox_.y - letterbox_.height, width, height, GL_RGB,
                 GL_UNSIGNED_BYTE, captureBlock_.Data());
  }
  return captureBlock_.Data();
}

void TGraphicsOGL::CaptureScreen(bool keep) {
  if (screenPictureHeld_ && !keep) return;
  ReleaseScreenPicture(false);
  if (TGraphicsOGL::CaptureScreenTo(screenPicture_) && keep) screenPictureHeld_ = true;
}

bool TGraphicsOGL::CaptureScreenTo(TPictureMEM& picture) {
  int width = 0, height = 0;
  uint8_t* pixels = ReadFrame(width, height);
  if (!pixels) return false;
  picture.SetPixelData(pixels, width, height, false, true, true);
  picture.SetMemoryBlock(&captureBlock_);
  return true;
}

void TGraphicsOGL::ReleaseScreenPicture(bool force) {
  if (screenPictureHeld_ && !force) return;
  screenPictureHeld_ = false;
  screenPicture_.FreePixels();
  screenPicture_.SetSize(0, 0);
}

bool TGraphicsOGL::CaptureScreenTexture(TSpriteTexture*& texture) {
  if (rowBuffer_.empty()) return false;
  int width = 0, height = 0;
  uint8_t* pixels = ReadFrame(width, height);
  if (!pixels) return false;
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  for (int i = 0; i < height / 2; ++i) {
    uint8_t* top = pixels + static_cast<size_t>(i) * rowBytes;
    uint8_t* bottom = pixels + static_cast<size_t>(height - 1 - i) * rowBytes;
    std::memcpy(rowBuffer_.data(), top, rowBytes);
    std::memcpy(top, bottom, rowBytes);
    std::memcpy(bottom, rowBuffer_.data(), rowBytes);
  }
  return CreateSpriteTexture(texture, pixels, width, height, 3, width * 3, false);
}
