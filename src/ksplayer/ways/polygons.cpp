// The polygon functions. Coordinates come from stored games, so products are
// taken in wider or wrapping arithmetic and nothing divides by a zero length.
#include "ksplayer/ways/polygons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Only a point exactly equal to kPolygonSeparator splits a stored list; any other point stays a
// vertex.
bool IsSeparator(const TPoint& p) { return p == kPolygonSeparator; }

// The side of p against the line u-v: 1 for a negative cross product, -1 for
// a positive one, 0 on the line. Stored games were made with 32-bit
// arithmetic, so the product wraps like it rather than overflowing.
int SideOf(const TPoint& p, const TPoint& u, const TPoint& v) {
  // Casting each coordinate to unsigned makes the subtractions and products wrap modulo 2^32 with
  // defined behaviour, and the cast back to int32_t gives the sign that a wrapping 32-bit product
  // would have had.
  const auto w = [](int32_t value) { return static_cast<uint32_t>(value); };
  const uint32_t cross = (w(p.x) - w(u.x)) * (w(v.y) - w(u.y)) - (w(p.y) - w(u.y)) * (w(v.x) - w(u.x));
  const auto value = static_cast<int32_t>(cross);
  return value < 0 ? 1 : (value > 0 ? -1 : 0);
}

// Calls visit(edge start, edge end) for every edge, the closing edge first;
// stops when visit answers true.
template <typename Visit>
bool AnyEdgeFromClosing(const TPolygon& polygon, Visit visit) {
  // An empty polygon visits nothing, and a single point visits one closing edge from itself to
  // itself.
  if (polygon.empty()) return false;
  if (visit(polygon.back(), polygon.front())) return true;
  for (size_t i = 0; i + 1 < polygon.size(); ++i)
    if (visit(polygon[i], polygon[i + 1])) return true;
  return false;
}

// The first point sets left, top, right and bottom at once, and later points only widen them.
// Right and bottom are kept apart because TRect stores a width and a height.
void Extend(TRect& bounds, bool& any, int& right, int& bottom, const TPoint& p) {
  if (!any) {
    bounds.x = right = p.x;
    bounds.y = bottom = p.y;
    any = true;
    return;
  }
  bounds.x = std::min(bounds.x, p.x);
  bounds.y = std::min(bounds.y, p.y);
  right = std::max(right, p.x);
  bottom = std::max(bottom, p.y);
}

// Width and height count both ends: points with x from 2 to 5 give width 4.
TRect Finish(TRect bounds, bool any, int right, int bottom) {
  if (!any) return {};
  bounds.width = right - bounds.x + 1;
  bounds.height = bottom - bounds.y + 1;
  return bounds;
}

}  // namespace

// Each run of points between separators becomes one polygon. Close skips an empty run, so leading
// or doubled separators add no polygon. Example: A, B, separator, C, D, E gives {A, B} and {C, D,
// E} and returns false.
bool SplitPolygons(const std::vector<TPoint>& stored, TPolygonList& polygons) {
  polygons.clear();
  bool legal = true;
  TPolygon current;
  auto close = [&] {
    if (current.empty()) return;
    if (current.size() < 3) legal = false;
    polygons.push_back(std::move(current));
    current.clear();
  };
  for (const TPoint& p : stored) {
    if (IsSeparator(p))
      close();
    else
      current.push_back(p);
  }
  close();
  return legal;
}

void JoinPolygons(const TPolygonList& polygons, std::vector<TPoint>& stored) {
  stored.clear();
  stored.reserve(20);
  bool first = true;
  for (const TPolygon& polygon : polygons) {
    if (polygon.empty()) continue;
    // Empty polygons are skipped before the first flag is cleared, so no leading or doubled
    // separator is written.
    if (!first) stored.push_back(kPolygonSeparator);
    first = false;
    stored.insert(stored.end(), polygon.begin(), polygon.end());
  }
}

// Each earlier polygon takes its points plus one separator. Example: a first polygon of 3 points
// with count 1 and base 0 gives 4: three points, the separator, then the second polygon. A count
// past the list stops at its end.
int GetJoinedIndex(const TPolygonList& polygons, int count, int base) {
  int index = base;
  for (int i = 0; i < count && i < static_cast<int>(polygons.size()); ++i)
    index += static_cast<int>(polygons[static_cast<size_t>(i)].size()) + 1;
  return index;
}

TRect GetPolygonBounds(const TPolygon& polygon) {
  TRect bounds;
  bool any = false;
  int right = 0, bottom = 0;
  for (const TPoint& p : polygon) Extend(bounds, any, right, bottom, p);
  return Finish(bounds, any, right, bottom);
}

// The points of all polygons feed one box, so it covers every polygon even when they lie apart.
TRect GetPolygonsBounds(const TPolygonList& polygons) {
  TRect bounds;
  bool any = false;
  int right = 0, bottom = 0;
  for (const TPolygon& polygon : polygons)
    for (const TPoint& p : polygon) Extend(bounds, any, right, bottom, p);
  return Finish(bounds, any, right, bottom);
}

// The x of every edge crossing on the point's row is collected, sorted and walked in pairs. The
// point is inside only when it lies strictly after an entering crossing and strictly before the
// following one.
bool IsPointInPolygon(const TPoint& point, const TPolygon& polygon) {
  const size_t n = polygon.size();
  if (n < 3) return false;
  // Small polygons are the rule (hit tests run per frame): keep the
  // crossings on the stack.
  constexpr size_t kInline = 32;
  float inlineCrossings[kInline];
  std::vector<float> moreCrossings;
  size_t count = 0;
  // The first 32 crossings go into the array. The 33rd copies them into the vector, and from then
  // on every crossing is stored only in the vector.
  auto add = [&](float x) {
    if (count < kInline) {
      inlineCrossings[count] = x;
    } else {
      if (count == kInline) moreCrossings.assign(inlineCrossings, inlineCrossings + kInline);
      moreCrossings.push_back(x);
    }
    ++count;
  };
  const int py = point.y;
  for (size_t i = 0; i < n; ++i) {
    const TPoint& a = polygon[i];
    const TPoint& b = polygon[(i + 1) % n];
    // A horizontal edge adds its start x only when it lies on the point's row.
    if (b.y == a.y) {
      if (py == a.y) add(static_cast<float>(a.x));
      continue;
    }
    // Here t = 0 is the edge's start vertex, which is excluded, and t = 1 is its end vertex, which
    // is included, so a vertex shared by two edges is met once. Example: edge (0,0)-(10,10) with
    // py 5 gives t 0.5 and x 5.
    const auto t = static_cast<float>((static_cast<double>(py) - a.y) / (static_cast<double>(b.y) - a.y));
    if (!(t > 0.0f && t <= 1.0f)) continue;
    const float x = static_cast<float>(a.x) + t * static_cast<float>(static_cast<double>(b.x) - a.x);
    add(x);
    if (t == 1.0f) {
      // Through the end vertex: a peak or a valley crosses twice.
      const int nextY = polygon[(i + 2) % n].y;
      if ((py > a.y && py > nextY) || (py < a.y && py < nextY)) add(x);
    }
  }
  // Past 32 crossings the vector holds all of them, because the copy was made before any push.
  float* crossings = count <= kInline ? inlineCrossings : moreCrossings.data();
  std::sort(crossings, crossings + count);
  const auto px = static_cast<float>(point.x);
  bool inside = false;
  for (size_t i = 0; i < count; ++i) {
    const float c = crossings[i];
    if (!inside && c >= px) return false;
    if (inside && c > px) return true;
    inside = !inside;
  }
  return false;
}

// A point inside an outer polygon and inside a hole within it is counted 2 times, which makes it
// outside.
bool IsPointInPolygons(const TPoint& point, const TPolygonList& polygons) {
  int containing = 0;
  for (const TPolygon& polygon : polygons)
    if (IsPointInPolygon(point, polygon)) ++containing;
  return containing % 2 == 1;
}

// A side of 0 differs from 1 and -1, so an end lying on the other segment's line counts. Collinear
// segments give 0 on all four sides, which compare equal and give false.
bool SegmentsIntersect(const TPoint& a, const TPoint& b, const TPoint& c, const TPoint& d) {
  return SideOf(c, a, b) != SideOf(d, a, b) && SideOf(a, c, d) != SideOf(b, c, d);
}

bool SegmentCrossesPolygon(const TPoint& a, const TPoint& b, const TPolygon& polygon) {
  // The closing edge back to the first point is tested as well, so the polygon is treated as
  // closed.
  return AnyEdgeFromClosing(polygon, [&](const TPoint& p, const TPoint& q) { return SegmentsIntersect(a, b, p, q); });
}

bool SegmentCrossesPolygons(const TPoint& a, const TPoint& b, const TPolygonList& polygons) {
  for (const TPolygon& polygon : polygons)
    if (SegmentCrossesPolygon(a, b, polygon)) return true;
  return false;
}

int CountSegmentCrossings(const TPoint& a, const TPoint& b, const TPolygon& polygon) {
  if (polygon.size() < 3) return 0;
  int crossings = 0;
  // The visitor always answers false, so every edge is tested and counted.
  AnyEdgeFromClosing(polygon, [&](const TPoint& p, const TPoint& q) {
    if (SegmentsIntersect(a, b, p, q)) ++crossings;
    return false;
  });
  return crossings;
}

// Example: dx -1, dy 1 gives atan(1), so 45; dy is not negative and dx is negative, so 180 is
// added, giving 225. Zero dx with zero dy gives 270.
int GetDirectionAngle(float dx, float dy) {
  if (dx == 0.0f) return dy < 0.0f ? 90 : 270;
  constexpr double kDegreesPerRadian = 57.29577950560105;
  // The arc tangent is taken in single precision, as the stored directions
  // were made: in double, 45 degrees would come out as 44.99999999 and
  // truncate to 44.
  const float radians = std::atan(-dy / dx);
  const auto angle = static_cast<int>(static_cast<double>(radians) * kDegreesPerRadian);
  if (dy < 0.0f) return dx < 0.0f ? angle + 180 : angle;
  return dx > 0.0f ? angle + 360 : angle + 180;
}

int FindVertexNear(const TPoint& point, const TPolygon& polygon) {
  for (size_t i = 0; i < polygon.size(); ++i) {
    const TPoint& v = polygon[i];
    // The box spans 2 on each side: for a vertex at (10,10), both x and y may run from 8 to 12.
    if (point.x >= v.x - 2 && point.x < v.x + 3 && point.y >= v.y - 2 && point.y < v.y + 3) return static_cast<int>(i);
  }
  return -1;
}

bool FindVertexNearInPolygons(const TPoint& point, const TPolygonList& polygons, int& polygonIndex,
                              int& vertexIndex) {
  // Polygons are searched in list order, and the first hit wins. On false the output indices are
  // left untouched.
  for (size_t i = 0; i < polygons.size(); ++i) {
    const int vertex = FindVertexNear(point, polygons[i]);
    if (vertex >= 0) {
      polygonIndex = static_cast<int>(i);
      vertexIndex = vertex;
      return true;
    }
  }
  return false;
}

TPoint GetVertex(const TPolygonList& polygons, int polygonIndex, int vertexIndex) {
  if (polygonIndex < 0 || polygonIndex >= static_cast<int>(polygons.size())) return {-1, -1};
  const TPolygon& polygon = polygons[static_cast<size_t>(polygonIndex)];
  if (vertexIndex < 0 || vertexIndex >= static_cast<int>(polygon.size())) return {-1, -1};
  return polygon[static_cast<size_t>(vertexIndex)];
}

bool FindEdgeNear(const TPoint& point, const TPolygon& polygon, int& insertIndex, TPoint& projected) {
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const TPoint& a = polygon[i];
    const TPoint& b = polygon[(i + 1) % n];
    const int dx = b.x - a.x;
    const int dy = b.y - a.y;
    if (dx == 0 && dy == 0) {
      // A repeated vertex has no direction to project along.
      projected = a;
      continue;
    }
    float u = 0.0f;
    float off = 0.0f;
    // The projection runs along the axis in which the edge changes more, so the division is by the
    // larger of dx and dy, which is never zero here. u is the position along the edge, and off is
    // the truncated distance along the other axis.
    if (std::abs(dy) < std::abs(dx)) {
      u = static_cast<float>(point.x - a.x) / static_cast<float>(dx);
      const float y = static_cast<float>(a.y) + u * static_cast<float>(dy);
      projected = {point.x, static_cast<int>(y)};
      off = std::trunc(static_cast<float>(point.y) - y);
    } else {
      u = static_cast<float>(point.y - a.y) / static_cast<float>(dy);
      const float x = static_cast<float>(a.x) + u * static_cast<float>(dx);
      projected = {static_cast<int>(x), point.y};
      off = std::trunc(static_cast<float>(point.x) - x);
    }
    // Using u < 1 leaves the end vertex to the next edge. Example: edge (0,0)-(10,0) and point
    // (4,1) give u 0.4, projected (4,0) and off 1, so the point is found with insertIndex i + 1.
    if (u >= 0.0f && u < 1.0f && std::fabs(off) < 1.5f) {
      insertIndex = static_cast<int>(i) + 1;
      return true;
    }
  }
  return false;
}

bool FindEdgeNearInPolygons(const TPoint& point, const TPolygonList& polygons, int& polygonIndex, int& insertIndex,
                            TPoint& projected) {
  for (size_t i = 0; i < polygons.size(); ++i) {
    if (FindEdgeNear(point, polygons[i], insertIndex, projected)) {
      polygonIndex = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

TPoint ProjectPointOnLine(const TPoint& p1, const TPoint& p2, const TPoint& q) {
  const double ex = static_cast<double>(p2.x) - p1.x;
  const double ey = static_cast<double>(p2.y) - p1.y;
  const double lengthSquared = ex * ex + ey * ey;
  if (lengthSquared == 0.0) return p1;  // no line to project on
  // t is the dot product of q - p1 with the line direction, divided by the squared length, and the
  // offsets are truncated. Example: p1 (0,0), p2 (10,0), q (5,7) give t 0.5 and the result (5,0).
  const double t = ((static_cast<double>(q.x) - p1.x) * ex + (static_cast<double>(q.y) - p1.y) * ey) / lengthSquared;
  return {p1.x + static_cast<int>(t * ex), p1.y + static_cast<int>(t * ey)};
}

// Both ends are inclusive, whichever order a and b come in.
bool IsPointInSegmentBox(const TPoint& a, const TPoint& b, const TPoint& p) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

int FindRectContaining(const TPoint& point, const std::vector<TRect>& rects) {
  for (size_t i = 0; i < rects.size(); ++i) {
    const TRect& r = rects[i];
    // The far edges are compared in 64 bits so x + width cannot overflow. A rectangle of zero or
    // negative width or height contains nothing.
    if (point.x >= r.x && static_cast<int64_t>(point.x) < static_cast<int64_t>(r.x) + r.width && point.y >= r.y &&
        static_cast<int64_t>(point.y) < static_cast<int64_t>(r.y) + r.height)
      return static_cast<int>(i);
  }
  return -1;
}

int GetOrientation(const TPoint& a, const TPoint& b, const TPoint& c) {
  // This is the same sign rule as SideOf(c, a, b), but the products are taken in 64 bits instead
  // of wrapping in 32.
  const int64_t v = (static_cast<int64_t>(b.y) - a.y) * (static_cast<int64_t>(c.x) - a.x) -
                    (static_cast<int64_t>(c.y) - a.y) * (static_cast<int64_t>(b.x) - a.x);
  return v < 0 ? 1 : (v > 0 ? -1 : 0);
}

double DotProduct(const TDoublePoint& a, const TDoublePoint& b) { return a.x * b.x + a.y * b.y; }

TDoublePoint ToDoublePoint(const TPoint& point) { return {static_cast<double>(point.x), static_cast<double>(point.y)}; }
