// MaxRects placement (best long side fit, bottom-left) and the merging free
// operation used when sprites leave a texture page.
#include "graphicslib/rect_packer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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
  if (node.y > f.y && node.y < f.y + f.height) pieces_.push_back({f.x, f.y, f.width, node.y - f.y});
  if (node.y + node.height < f.y + f.height)
    pieces_.push_back({f.x, node.y + node.height, f.width, f.y + f.height - (node.y + node.height)});
  if (node.x > f.x && node.x < f.x + f.width) pieces_.push_back({f.x, f.y, node.x - f.x, f.height});
  if (node.x + node.width < f.x + f.width)
    pieces_.push_back({node.x + node.width, f.y, f.x + f.width - (node.x + node.width), f.height});
}

void TRectPacker::PlaceRect(const TRect& node) {
  // Free rectangles the node does not touch keep their order; the pieces of
  // the ones it splits follow them.
  size_t kept = 0;
  pieces_.clear();
  for (size_t i = 0; i < free_.size(); ++i) {
    if (RectsIntersect(free_[i], node))
      SplitFreeRect(free_[i], node);
    else
      free_[kept++] = free_[i];
  }
  free_.resize(kept);
  free_.insert(free_.end(), pieces_.begin(), pieces_.end());
  PruneFreeList(kept);
  used_.push_back(node);
}

// Drops every free rectangle contained in another, of two equal ones the
// earlier. Only the pieces from `firstNew` on can contain or be contained
// in another, since no rectangle before them contains one of the others, so
// each piece is compared with the list once and the list is compacted in
// one pass.
void TRectPacker::PruneFreeList(size_t firstNew) {
  const size_t count = free_.size();
  gone_.assign(count, 0);
  for (size_t j = firstNew; j < count; ++j) {
    const TRect& piece = free_[j];
    for (size_t i = 0; i < count && !gone_[j]; ++i) {
      if (i == j || gone_[i]) continue;
      const TRect& other = free_[i];
      const bool equal = other == piece;
      if (RectContains(other, piece) && (!equal || i > j))
        gone_[j] = 1;
      else if (RectContains(piece, other) && (!equal || j > i))
        gone_[i] = 1;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i)
    if (!gone_[i]) free_[kept++] = free_[i];
  free_.resize(kept);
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
// one can still be joined with it.
bool TouchesOrOverlaps(const TRect& a, const TRect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

TRect Transposed(const TRect& r) { return {r.y, r.x, r.height, r.width}; }

// The rectangle two free rectangles span together along one axis: across
// both along it and over their common part across it. Free when they meet
// or touch along the axis and share a part across it; false otherwise.
bool Join(const TRect& a, const TRect& b, bool vertically, TRect& out) {
  if (!vertically) {
    TRect joined;
    if (!Join(Transposed(a), Transposed(b), true, joined)) return false;
    out = Transposed(joined);
    return true;
  }
  const int left = std::max(a.x, b.x), right = std::min(a.x + a.width, b.x + b.width);
  if (right <= left || a.y > b.y + b.height || b.y > a.y + a.height) return false;
  const int top = std::min(a.y, b.y), bottom = std::max(a.y + a.height, b.y + b.height);
  out = {left, top, right - left, bottom - top};
  return true;
}

// Keeps one of each rectangle that no other contains, largest first. Taken
// largest first, a rectangle needs comparing only with those kept already,
// which are few, however many the joins gave.
void KeepUncontained(std::vector<TRect>& rects) {
  std::stable_sort(rects.begin(), rects.end(), [](const TRect& a, const TRect& b) {
    return int64_t(a.width) * a.height > int64_t(b.width) * b.height;
  });
  size_t kept = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    bool contained = false;
    for (size_t j = 0; j < kept && !contained; ++j) contained = RectContains(rects[j], rects[i]);
    if (!contained) rects[kept++] = rects[i];
  }
  rects.resize(kept);
}
}  // namespace

// The free list holds the maximal free rectangles of the bin, as placing
// keeps it. Freeing a rectangle R changes only the maximal rectangles that
// reach into R, and each of them is R's area joined, along one axis and
// then the other, with maximal rectangles that touch R: so only the free
// rectangles touching R take part, and the rest of the list stays as it is.
void TRectPacker::FreeRect(const TRect& rect) {
  if (used_.empty()) return;
  if (auto it = std::find(used_.begin(), used_.end(), rect); it != used_.end()) used_.erase(it);
  if (rect.width <= 0 || rect.height <= 0) return;

  // The touching rectangles, marked where they stand.
  touching_.clear();
  gone_.assign(free_.size(), 0);
  for (size_t i = 0; i < free_.size(); ++i)
    if (TouchesOrOverlaps(free_[i], rect)) touching_.push_back(i);

  // The new maximal rectangles. Each is R's area stretched up and down into
  // at most one touching rectangle each way, then left and right into at
  // most one each way (the one that holds all of its part on that side). So
  // four steps of joins with the touching rectangles find them all; after
  // each step only the results no other result contains go on, since what a
  // contained one would give, the one containing it gives as well.
  joined_.clear();
  joined_.push_back(rect);
  for (int step = 0; step < 4; ++step) {
    const bool vertical = step < 2;
    const size_t before = joined_.size();
    for (size_t n = 0; n < before; ++n) {
      TRect out;
      for (size_t t : touching_)
        if (Join(joined_[n], free_[t], vertical, out) && RectsIntersect(out, rect))
          joined_.push_back(out);
    }
    KeepUncontained(joined_);
  }

  // A touching rectangle that a new one contains is no longer maximal.
  for (size_t t : touching_)
    for (const TRect& grown : joined_)
      if (RectContains(grown, free_[t])) {
        gone_[t] = 1;
        break;
      }
  size_t kept = 0;
  for (size_t i = 0; i < free_.size(); ++i)
    if (!gone_[i]) free_[kept++] = free_[i];
  free_.resize(kept);
  free_.insert(free_.end(), joined_.begin(), joined_.end());
}
