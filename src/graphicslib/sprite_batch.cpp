// Quad queue for sprite drawing.
#include "graphicslib/sprite_batch.h"

#include <GL/glew.h>

// Each quad has four corners: 8 floats of x,y positions, 8 floats of u,v coordinates and 16 colour
// bytes (RGBA per corner).
TSpriteBatch::TSpriteBatch(size_t reservedQuads) {
  positions_.reserve(reservedQuads * 8);
  texCoords_.reserve(reservedQuads * 8);
  colours_.reserve(reservedQuads * 16);
}

void TSpriteBatch::Add(unsigned int texture, const float (&xy)[8], const float (&uv)[8], const uint8_t (&rgba)[4]) {
  // Only the texture of the latest Add is kept, and Texture() reports it for the whole queue.
  texture_ = texture;
  positions_.insert(positions_.end(), xy, xy + 8);
  texCoords_.insert(texCoords_.end(), uv, uv + 8);
  // The colour arrays are per vertex, so the single RGBA colour is copied once for each of the
  // four corners.
  for (int corner = 0; corner < 4; ++corner) colours_.insert(colours_.end(), rgba, rgba + 4);
  ++quads_;
}

void TSpriteBatch::Draw() const {
  if (quads_ == 0) return;
  glVertexPointer(2, GL_FLOAT, 0, positions_.data());
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords_.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours_.data());
  // Four vertices per quad, read from the three arrays in the order Add appended them.
  glDrawArrays(GL_QUADS, 0, quads_ * 4);
}

void TSpriteBatch::Clear() {
  positions_.clear();
  texCoords_.clear();
  colours_.clear();
  quads_ = 0;
}
