// Screen capture: the frame drawn so far is read from the framebuffer (the
// game's own size). The renderer's screen picture lives in the capture block
// sized on resize; every other capture gets memory of its own, so a capture
// held for a menu or a savegame thumbnail is never changed by a later one,
// and no picture points into a block that a resize frees.
#include <GL/glew.h>

#include <cstring>
#include <memory>

#include "graphicslib/graphicsOGL.h"

void TGraphicsOGL::GetCaptureSize(int& width, int& height) const {
  width = framebufferInUse_ ? static_cast<int>(drawingWidth_) : letterbox_.width;
  height = framebufferInUse_ ? static_cast<int>(drawingHeight_) : letterbox_.height;
}

void TGraphicsOGL::ReadFrameInto(uint8_t* destination, int& width, int& height) {
  FlushSprites();
  GetCaptureSize(width, height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (framebufferInUse_) {
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &previous);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer_);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, destination);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
    if (previous == 0) glReadBuffer(GL_BACK);
  } else {
    glReadBuffer(GL_BACK);
    glReadPixels(letterbox_.x, windowHeight_ - letterbox_.y - letterbox_.height, width, height, GL_RGB,
                 GL_UNSIGNED_BYTE, destination);
  }
}

uint8_t* TGraphicsOGL::ReadFrame(int& width, int& height) {
  if (captureBlock_.IsEmpty()) return nullptr;
  ReadFrameInto(captureBlock_.Data(), width, height);
  return captureBlock_.Data();
}

void TGraphicsOGL::CaptureScreen(bool keep) {
  if (screenPictureHeld_ && !keep) return;
  ReleaseScreenPicture(false);
  int width = 0, height = 0;
  uint8_t* pixels = ReadFrame(width, height);
  if (!pixels) return;
  screenPicture_.SetPixelData(pixels, width, height, false, true, true);
  screenPicture_.SetMemoryBlock(&captureBlock_);
  if (keep) screenPictureHeld_ = true;
}

bool TGraphicsOGL::CaptureScreenTo(TPictureMEM& picture) {
  if (&picture == &screenPicture_) {
    CaptureScreen(false);
    return screenPicture_.GetPixels() != nullptr;
  }
  if (captureBlock_.IsEmpty()) return false;
  int width = 0, height = 0;
  GetCaptureSize(width, height);
  auto pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * height * 3);
  ReadFrameInto(pixels.get(), width, height);
  picture.SetPixelData(std::move(pixels), width, height, false, true, true);
  return true;
}

void TGraphicsOGL::ReleaseScreenPicture(bool force) {
  if (screenPictureHeld_ && !force) return;
  screenPictureHeld_ = false;
  screenPicture_.FreePixels();
  screenPicture_.SetSize(0, 0);
}

bool TGraphicsOGL::CaptureScreenTexture(TSpriteTexture*& texture) {
  if (rowBuffer_.empty() || textureCapture_.empty()) return false;
  int width = 0, height = 0;
  uint8_t* pixels = textureCapture_.data();
  ReadFrameInto(pixels, width, height);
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
