// MaxRects bin packer: keeps the free and the used rectangles of one bin (a
// texture page, a sprite being cut into parts, a glyph atlas). Free space is a
// list of maximal, possibly overlapping rectangles; placing splits every free
// rectangle the new one touches, and freeing joins the freed area with the
// free rectangles around it. Both touch only the rectangles near the change.
#pragma once

#include <vector>

#include "graphicslib/rect_ops.h"

class TRectPacker {
 public:
  TRectPacker() = default;
  TRectPacker(int binWidth, int binHeight, bool allowRotation = false);

  // Forgets everything; the whole bin becomes the one free rectangle.
  void Init(int binWidth, int binHeight, bool allowRotation = false);
  // Empties both lists: no free rectangle remains.
  void Clear();

  // The position of a width x height rectangle whose free rectangle leaves the
  // shortest long-side leftover; width 0 when nothing fits.
  TRect FindPositionBestLongSideFit(int width, int height) const;
  // The fitting position with the lowest bottom edge, then the leftmost.
  TRect FindPositionBottomLeft(int width, int height) const;
  void PlaceRect(const TRect& node);
  TRect GetLargestFreeRect() const;
  // Gives a used rectangle back and merges it with the free space it touches.
  void FreeRect(const TRect& rect);

  const std::vector<TRect>& FreeRects() const { return free_; }
  const std::vector<TRect>& UsedRects() const { return used_; }
  int BinWidth() const { return binWidth_; }
  int BinHeight() const { return binHeight_; }

 private:
  // Appends the pieces of a free rectangle that the node leaves free.
  void SplitFreeRect(const TRect& freeRect, const TRect& node);
  void PruneFreeList(size_t firstNew);

  int binWidth_ = 0;
  int binHeight_ = 0;
  bool allowRotation_ = false;
  std::vector<TRect> used_;
  std::vector<TRect> free_;
  // Scratch lists of placing and releasing, kept so a busy page allocates
  // nothing per sprite.
  std::vector<TRect> pieces_;
  std::vector<size_t> touching_;
  std::vector<TRect> joined_;
  std::vector<char> gone_;
};
