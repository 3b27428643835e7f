// Trimming before packing: fully transparent borders are cut off, and so are
// top rows and left columns of one single colour, which are drawn as filled
// rectangles instead of texels. A picture of one colour needs no texels.
#pragma once

#include <cstdint>

#include "graphicslib/sprite_texture.h"

struct TSpriteTrim {
  int left = 0;  // columns cut at the left, added to every part's source
  int top = 0;   // rows cut at the top
  int width = 0;  // what remains to be packed
  int height = 0;
  TSpriteTexture::TUniformBorder uniform;  // zero when nothing of one colour was cut
};

// pixels: RGBA rows of at least width x 4 bytes, stride bytes apart.
TSpriteTrim TrimSprite(const uint8_t* pixels, int width, int height, int stride);
