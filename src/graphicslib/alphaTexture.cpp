// Glyph atlas texture: creation, packing and uploads.
#include "graphicslib/alphaTexture.h"

#include <GL/glew.h>
#include <SDL.h>

#include "graphicslib/gl_client_state.h"

BaseTexture::~BaseTexture() {
  // Without a current context the driver has already dropped the texture.
  if (name_ != 0 && SDL_GL_GetCurrentContext()) {
    FlushPendingDraws();
    glDeleteTextures(1, &name_);
    ForgetBoundTexture();
  }
}

void BaseTexture::Bind() const {
  if (name_ == 0) return;
  SetClientState(true, true, true, true);
  BindTexture2D(name_);
}

void TAlphaTexture::Create(int width, int height) {
  packer_.Init(width, height, false);
  width_ = width;
  height_ = height;
  // Without a context the atlas still packs (text can be measured and laid
  // out), but nothing is uploaded or drawn.
  if (!SDL_GL_GetCurrentContext()) return;
  FlushPendingDraws();  // queued quads may still sample an older texture of this name
  if (name_ == 0) glGenTextures(1, &name_);
  ForgetBoundTexture();
  BindTexture2D(name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

void TAlphaTexture::Reset() { packer_.Init(width_, height_, false); }

TRect TAlphaTexture::AddImage(int width, int height, const uint8_t* rgba) {
  const TRect place = packer_.FindPositionBottomLeft(width, height);
  if (place.width <= 0 || place.height <= 0) return {};
  packer_.PlaceRect(place);
  if (name_ != 0) {
    Bind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, place.x, place.y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }
  return place;
}
