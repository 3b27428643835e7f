// Page textures and render textures: creation with the game's filter
// settings, deletion, region uploads and the bound-texture shortcut.
#include <GL/glew.h>

#include "baselib/log.h"
#include "graphicslib/gl_client_state.h"
#include "graphicslib/graphicsOGL.h"

void TGraphicsOGL::BindTexture(unsigned int name) { BindTexture2D(name); }

void TGraphicsOGL::ApplyTextureFilters(bool mipmap) {
  GLint minFilter = minFilterNearest_ ? GL_NEAREST : GL_LINEAR;
  if (mipmap) minFilter = minFilterNearest_ ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  if (mipmap) return;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilterNearest_ ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool TGraphicsOGL::CreateTexture(int width, int height, int bytesPerTexel, TTexturePage& page) {
  FlushSprites();  // queued quads may sample this texture
  if (bytesPerTexel != 3 && bytesPerTexel != 4) {
    page.texture.reset();
    LOG_ERR("Unsupported texture format. Bytes per texel: %d", bytesPerTexel);
    return false;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  ForgetBoundTexture();
  BindTexture(name);
  ApplyTextureFilters(false);
  // Every page has the page size; render textures get their own size later.
  const int side = GetTexturePageSize();
  const GLenum format = bytesPerTexel == 4 ? GL_RGBA : GL_RGB;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), side, side, 0, format, GL_UNSIGNED_BYTE, nullptr);
  page.texture = std::make_unique<TGLTexture>(TGLTexture{name, width, height, bytesPerTexel});
  return true;
}

void TGraphicsOGL::DeleteTexture(TTexturePage& page) {
  FlushSprites();  // queued quads may sample this texture
  if (!page.texture) return;
  const GLuint name = page.texture->name;
  glDeleteTextures(1, &name);
  ForgetBoundTexture();
  page.texture.reset();
}

void TGraphicsOGL::SetupTexture(int width, int height, unsigned int textureName) {
  FlushSprites();  // queued quads may sample this texture
  BindTexture(textureName);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  ApplyTextureFilters(false);
}

void TGraphicsOGL::EnableMipmapFilter(unsigned int textureName) {
  // Through the cache: a texturing switch it does not know of would leave
  // later fills and lines sampling a texture.
  SetTexturing(true);
  BindTexture(textureName);
  ApplyTextureFilters(true);
}

void TGraphicsOGL::UploadTextureRegion(const TTexturePage& page, int x, int y, int width, int height,
                                       const uint8_t* rgba) {
  FlushSprites();  // queued quads may sample this texture
  if (!page.texture) return;
  BindTexture(page.texture->name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
