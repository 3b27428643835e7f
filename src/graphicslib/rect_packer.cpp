// MaxRects placement (best long side fit, bottom-left) and the merging free
// operation used when sprites leave a texture page.
#include "graphicslib/rect_packer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

TRectPacker::TRectPacker(int binWidth, int binHeight, bool allowRotation) {
  Init(binWidth, binHeight, allowRotation);
}

void TRectPacker::Init(int binWidth, int binHeight, bool allowRotation) {
  binWidth_ = binWidth;
  binHeight_ = binHeight;
  allowRotation_ = allowRotation;
  used_.clear();
  free_.clear();
  free_.push_back({0, 0, binWidth, binHeight});
}

void TRectPacker::Clear() {
  used_.clear();
  free_.clear();
}

TRect TRectPacker::FindPositionBestLongSideFit(int width, int height) const {
  TRect best;
  int bestLong = INT_MAX;
  int bestShort = INT_MAX;
  auto consider = [&](const TRect& r, int w, int h) {
    if (r.width < w || r.height < h) return;
    const int leftoverX = std::abs(r.width - w);
    const int leftoverY = std::abs(r.height - h);
    const int longSide = std::max(leftoverX, leftoverY);
    const int shortSide = std::min(leftoverX, leftoverY);
    if (longSide < bestLong || (longSide == bestLong && shortSide < bestShort)) {
      best = {r.x, r.y, w, h};
      bestLong = longSide;
      bestShort = shortSide;
    }
  };
  for (const TRect& r : free_) {
    consider(r, width, height);
    if (allowRotation_) consider(r, height, width);
  }
  return best;
}

TRect TRectPacker::FindPositionBottomLeft(int width, int height) const {
  TRect best;
  int bestBottom = INT_MAX;
  int bestX = INT_MAX;
  auto consider = [&](const TRect& r, int w, int h) {
    if (r.width < w || r.height < h) return;
    const int bottom = r.y + h;
    if (bottom < bestBottom || (bottom == bestBottom && r.x < bestX)) {
      best = {r.x, r.y, w, h};
      bestBottom = bottom;
      bestX = r.x;
    }
  };
  for (const TRect& r : free_) {
    consider(r, width, height);
    if (allowRotation_) consider(r, height, width);
  }
  return best;
}

void TRectPacker::SplitFreeRect(const TRect& f, const TRect& node) {
  // Above and below keep the free rectangle's full width, left and right its
  // full height: the pieces overlap, which is what keeps them maximal.
  if (node.y > f.y && node.y < f.y + f.height) free_.push_back({f.x, f.y, f.width, node.y - f.y});
  if (node.y + node.height < f.y + f.height)
    free_.push_back({f.x, node.y + node.height, f.width, f.y + f.height - (node.y + node.height)});
  if (node.x > f.x && node.x < f.x + f.width) free_.push_back({f.x, f.y, node.x - f.x, f.height});
  if (node.x + node.width < f.x + f.width)
    free_.push_back({node.x + node.width, f.y, f.x + f.width - (node.x + node.width), f.height});
}

void TRectPacker::PlaceRect(const TRect& node) {
  const size_t count = free_.size();
  std::vector<TRect> kept;
  std::vector<TRect> touched;
  kept.reserve(count);
  for (const TRect& f : free_) (RectsIntersect(f, node) ? touched : kept).push_back(f);
  free_ = std::move(kept);
  for (const TRect& f : touched) SplitFreeRect(f, node);
  PruneFreeList();
  used_.push_back(node);
}

void TRectPacker::PruneFreeList() {
  for (size_t i = 0; i < free_.size(); ++i) {
    for (size_t j = i + 1; j < free_.size();) {
      if (RectContains(free_[j], free_[i])) {
        free_.erase(free_.begin() + static_cast<long>(i));
        --i;
        break;
      }
      if (RectContains(free_[i], free_[j])) {
        free_.erase(free_.begin() + static_cast<long>(j));
      } else {
        ++j;
      }
    }
  }
}

TRect TRectPacker::GetLargestFreeRect() const {
  TRect best;
  long long bestArea = -1;
  for (const TRect& r : free_) {
    const long long area = static_cast<long long>(r.width) * r.height;
    if (area > bestArea) {
      best = r;
      bestArea = area;
    }
  }
  return best;
}

namespace {
// Touching counts: a free rectangle that only shares an edge with the freed
// one can still be merged with it.
bool TouchesOrOverlaps(const TRect& a, const TRect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Stretches a over b when one spans the other on the shared axis and they are
// adjacent on the other; answers whether a changed.
bool MergeInto(TRect& a, const TRect& b) {
  const int aRight = a.x + a.width, bRight = b.x + b.width;
  const int aBottom = a.y + a.height, bBottom = b.y + b.height;
  if (b.x <= a.x && aRight <= bRight && (bBottom == a.y || b.y == aBottom)) {
    const int top = std::min(a.y, b.y);
    const int bottom = std::max(aBottom, bBottom);
    if (top == a.y && bottom == aBottom) return false;
    a.y = top;
    a.height = bottom - top;
    return true;
  }
  if (b.y <= a.y && aBottom <= bBottom && (bRight == a.x || b.x == aRight)) {
    const int left = std::min(a.x, b.x);
    const int right = std::max(aRight, bRight);
    if (left == a.x && right == aRight) return false;
    a.x = left;
    a.width = right - left;
    return true;
  }
  return false;
}
}  // namespace

void TRectPacker::FreeRect(const TRect& rect) {
  if (used_.empty()) return;
  if (auto it = std::find(used_.begin(), used_.end(), rect); it != used_.end()) used_.erase(it);

  // Gather the free space connected to the freed rectangle.
  std::vector<TRect> work;
  auto moveTouching = [&](const TRect& anchor) {
    bool moved = false;
    for (size_t i = 0; i < free_.size();) {
      if (TouchesOrOverlaps(free_[i], anchor) || RectsIntersect(free_[i], anchor)) {
        work.push_back(free_[i]);
        free_.erase(free_.begin() + static_cast<long>(i));
        moved = true;
      } else {
        ++i;
      }
    }
    return moved;
  };
  moveTouching(rect);
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t w = 0; w < work.size(); ++w) moved |= moveTouching(work[w]);
  }
  work.push_back(rect);

  for (bool changed = true; changed;) {
    changed = false;
    for (size_t a = 0; a < work.size(); ++a)
      for (size_t b = 0; b < work.size(); ++b)
        if (a != b) changed |= MergeInto(work[a], work[b]);
  }

  for (size_t i = 0; i < work.size(); ++i) {
    bool contained = false;
    for (size_t j = 0; j < work.size() && !contained; ++j) {
      if (i == j) continue;
      // Of two equal rectangles only the later one survives.
      contained = RectContains(work[j], work[i]) && (!(work[j] == work[i]) || j > i);
    }
    if (!contained) free_.push_back(work[i]);
  }
}
