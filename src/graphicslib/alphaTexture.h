// The glyph atlas of a TrueType font: one RGBA OpenGL texture that glyph
// images are packed into, edge to edge, with the rectangle packer of the
// texture pages. Nothing is ever taken out of it; when it is full its owner
// resets it and renders what it needs again.
#pragma once

#include <cstdint>

#include "graphicslib/rect_packer.h"

// An OpenGL texture name with its size; 0 until the texture is made.
class BaseTexture {
 public:
  BaseTexture() = default;
  virtual ~BaseTexture();
  BaseTexture(const BaseTexture&) = delete;
  BaseTexture& operator=(const BaseTexture&) = delete;

  unsigned int GetName() const { return name_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // Binds the texture (when made) with texturing and the vertex and texture
  // coordinate arrays on, through the shared client state cache.
  void Bind() const;

 protected:
  unsigned int name_ = 0;
  int width_ = 0;
  int height_ = 0;
};

class TAlphaTexture : public BaseTexture {
 public:
  // Makes (or remakes) the texture at that size, empty, and empties the
  // packer. Without a current OpenGL context only the packer is set up.
  void Create(int width, int height);
  // Empties the packer only: the texels stay until images are placed over them.
  void Reset();
  // Places and uploads a width x height RGBA image; answers where it went,
  // or a rectangle of width 0 when the atlas has no room left for it.
  TRect AddImage(int width, int height, const uint8_t* rgba);

 private:
  TRectPacker packer_;
};
