// Storage of the coarse hit mask.
#include "graphicslib/hit_mask.h"

// Builds zero-filled bytes, so every cell stays opaque until marked; a 10 x 10 picture has 3 cell
// rows of 1 byte each, and a side of 0 or less gives no bytes.
THitMask::THitMask(int pictureWidth, int pictureHeight)
    : bits_(pictureWidth > 0 && pictureHeight > 0
                ? static_cast<size_t>(RowBytesFor(pictureWidth)) * RowsFor(pictureHeight)
                : 0),
      rowBytes_(pictureWidth > 0 ? RowBytesFor(pictureWidth) : 0),
      width_(pictureWidth > 0 && pictureHeight > 0 ? pictureWidth : 0),
      height_(pictureWidth > 0 && pictureHeight > 0 ? pictureHeight : 0) {}
