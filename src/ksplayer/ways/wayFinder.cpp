// Way finding: the scale table, the way-point search (depth first with
// branch and bound over the points' relations), the corner search through
// the border when no way point is visible, and stepping along the path.
#include "ksplayer/ways/wayFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <unordered_map>

#include "datastruct/datagrp.h"
#include "datastruct/valuelists.h"
#include "ksplayer/ways/positionRange.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

int64_t SquaredDistance(const TPoint& a, const TPoint& b) {
  const int64_t dx = static_cast<int64_t>(a.x) - b.x;
  const int64_t dy = static_cast<int64_t>(a.y) - b.y;
  return dx * dx + dy * dy;
}

double Distance(const TPoint& a, const TPoint& b) { return std::sqrt(static_cast<double>(SquaredDistance(a, b))); }

// Calls visit(p, q) for every edge of every polygon of the group, each
// polygon closed; stops when visit answers true.
template <typename Visit>
bool AnyRegionEdge(const std::vector<const TPolygon*>& group, Visit visit) {
  for (const TPolygon* polygon : group) {
    const size_t n = polygon->size();
    for (size_t i = 0; i < n; ++i)
      if (visit((*polygon)[i], (*polygon)[(i + 1) % n])) return true;
  }
  return false;
}

}  // namespace

// Way points and the points their relations lead to, by index; relations of
// a point outside the way system's list are followed too, as the data says.
struct TWayFinder::TGraph {
  std::vector<TObjectHandle> points;
  std::vector<TPoint> positions;
  std::vector<std::vector<int>> neighbours;
  std::unordered_map<const TKestrovaneObject*, int> index;

  int NodeOf(const TObjectHandle& point) {
    if (point.IsNull()) return -1;
    auto [it, added] = index.emplace(point.Get(), static_cast<int>(points.size()));
    if (added) {
      points.push_back(point);
      positions.push_back(GetWayPointPosition(point));
      neighbours.emplace_back();
    }
    return it->second;
  }

  // Every node reachable from the way points, with its relations.
  void Build(const std::vector<TObjectHandle>& wayPoints) {
    for (const TObjectHandle& point : wayPoints) NodeOf(point);
    for (size_t i = 0; i < points.size(); ++i) {
      TObjectList relations;
      points[i].GetLinks(PointRelations, 0, relations);
      std::vector<int> linked;
      for (const TObjectHandle& relation : relations) {
        const int node = NodeOf(relation);  // may grow points: index again below
        if (node >= 0) linked.push_back(node);
      }
      neighbours[i] = std::move(linked);
    }
  }

  bool IsReachable(int from, int target) const {
    if (from < 0 || target < 0) return false;
    std::vector<bool> seen(points.size(), false);
    std::deque<int> queue{from};
    seen[static_cast<size_t>(from)] = true;
    while (!queue.empty()) {
      const int node = queue.front();
      queue.pop_front();
      if (node == target) return true;
      for (int next : neighbours[static_cast<size_t>(node)])
        if (!seen[static_cast<size_t>(next)]) {
          seen[static_cast<size_t>(next)] = true;
          queue.push_back(next);
        }
    }
    return false;
  }
};

bool TWayFinder::SetWaySystem(const TObjectHandle& waySystem) {
  wayPoints_.clear();
  TObjectList points;
  waySystem.GetLinks(WaySystemPoints, 0, points);
  wayPoints_.assign(points.begin(), points.end());
  // A new way system ends any walk in progress; the mover stops at once.
  path_.clear();
  pathIndex_ = -1;
  headingToFinalPoint_ = false;
  pathOnly_ = true;
  legStarted_ = false;
  TVPoint border;
  waySystem.GetVPoint(WaySystemBorder, border);
  SplitPolygons(border, border_);
  borderBounds_.clear();
  for (const TPolygon& polygon : border_) borderBounds_.push_back(GetPolygonBounds(polygon));
  return border.size() >= 3;
}

void TWayFinder::RebuildScaleTable() {
  scaleTable_.clear();
  for (const TObjectHandle& point : wayPoints_) {
    const int size = point.GetInt(PointSize);
    if (size == -1 || point.IsNull()) continue;
    scaleTable_.push_back({GetWayPointPosition(point).y, static_cast<int16_t>(size)});
  }
  std::stable_sort(scaleTable_.begin(), scaleTable_.end(),
                   [](const TScalePoint& a, const TScalePoint& b) { return a.y < b.y; });
}

float TWayFinder::GetScaleAt(const TPoint& point) const {
  if (scaleTable_.empty()) return 100.0f;
  if (scaleTable_.size() == 1) return scaleTable_.front().scale;
  const auto found = std::find_if(scaleTable_.begin(), scaleTable_.end(),
                                  [&](const TScalePoint& entry) { return entry.y >= point.y; });
  size_t upper = 0;
  if (found == scaleTable_.end())
    upper = scaleTable_.size() - 1;  // beyond the last: extrapolate the last two
  else
    upper = std::max<size_t>(1, static_cast<size_t>(found - scaleTable_.begin()));
  const TScalePoint& a = scaleTable_[upper - 1];
  const TScalePoint& b = scaleTable_[upper];
  // Differences in 64 bits: heights far apart (a way point or a position at
  // the ends of the int range) must not overflow; the result is the same
  // single-precision value as for any other height.
  const float divisor = b.y == a.y ? 1.0f : static_cast<float>(static_cast<int64_t>(b.y) - a.y);
  return static_cast<float>(a.scale) +
         static_cast<float>(static_cast<int64_t>(point.y) - a.y) / divisor * static_cast<float>(b.scale - a.scale);
}

bool TWayFinder::IsBlocked(const TPoint& a, const TPoint& b) const {
  const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  for (size_t i = 0; i < border_.size(); ++i) {
    const TRect& box = borderBounds_[i];
    // Touching counts as crossing, so the boxes are compared inclusively.
    if (right < box.x || left > box.Right() || bottom < box.y || top > box.Bottom()) continue;
    if (SegmentCrossesPolygon(a, b, border_[i])) return true;
  }
  return false;
}

TPoint TWayFinder::GetWayPointPosition(const TObjectHandle& wayPoint) {
  return ClampToPositionRange(wayPoint.GetPoint(PointPosition));
}

TObjectHandle TWayFinder::GetClosestWayPoint(const TPoint& point) const {
  TObjectHandle closest;
  int64_t best = -1;
  for (const TObjectHandle& candidate : wayPoints_) {
    const int64_t distance = SquaredDistance(GetWayPointPosition(candidate), point);
    if (best < 0 || distance < best) {
      best = distance;
      closest = candidate;
    }
  }
  return closest;
}

TObjectHandle TWayFinder::FindStartWayPoint(const std::vector<size_t>& visible, const TPoint& start) const {
  TObjectHandle closest;
  int64_t best = -1;
  for (size_t i : visible) {
    const int64_t distance = SquaredDistance(GetWayPointPosition(wayPoints_[i]), start);
    if (best < 0 || distance < best) {
      best = distance;
      closest = wayPoints_[i];
    }
  }
  return closest;
}

bool TWayFinder::FindPath(const TObjectHandle& targetWayPoint, const TPoint& start, const TPoint& destination) {
  path_.clear();
  pathIndex_ = -1;
  legStarted_ = false;
  headingToFinalPoint_ = false;
  bestLength_ = -1;
  currentLength_ = -1;
  searchStack_.clear();
  targetNode_ = -1;

  std::vector<size_t> visible;
  std::vector<TPoint> visiblePositions;
  for (size_t i = 0; i < wayPoints_.size(); ++i) {
    if (wayPoints_[i].IsNull()) continue;
    const TPoint position = GetWayPointPosition(wayPoints_[i]);
    if (!IsBlocked(start, position)) {
      visible.push_back(i);
      visiblePositions.push_back(position);
    }
  }
  if (visible.empty()) return FindCornerPath(start, destination);

  TGraph graph;
  graph.Build(wayPoints_);
  const int startNode = graph.NodeOf(FindStartWayPoint(visible, start));
  targetNode_ = graph.NodeOf(targetWayPoint);
  if (graph.IsReachable(startNode, targetNode_)) {
    currentLength_ = 0;
    onStack_.assign(graph.points.size(), false);
    shortestArrival_.assign(graph.points.size(), -1);
    searchOrder_.assign(graph.points.size(), {});
    searchOrderMade_.assign(graph.points.size(), false);
    SearchWayPoints(graph, startNode);
  }

  // Walk straight to the farthest path point that the start can see.
  if (visible.size() > 1 && path_.size() >= 2) {
    size_t farthest = 0;
    for (size_t j = 1; j < path_.size(); ++j)
      if (std::find(visiblePositions.begin(), visiblePositions.end(), path_[j]) != visiblePositions.end())
        farthest = j;
    if (farthest > 0) path_.erase(path_.begin(), path_.begin() + static_cast<std::ptrdiff_t>(farthest));
  }
  if (!path_.empty() && path_.front() == start) path_.erase(path_.begin());
  pathIndex_ = 0;

  if (destination.x == -1 || destination.y == -1) {
    pathOnly_ = true;
    return !path_.empty();
  }
  if (path_.empty()) {
    pathOnly_ = false;
    return false;
  }
  pathOnly_ = true;
  for (size_t i = 0; i < path_.size(); ++i) {
    if (!IsBlocked(path_[i], destination)) {
      path_.resize(i + 1);
      pathOnly_ = false;
      finalPoint_ = destination;
      break;
    }
  }
  return true;
}

bool TWayFinder::SearchWayPoints(const TGraph& graph, int node) {
  const auto at = static_cast<size_t>(node);
  if (onStack_[at]) return false;
  // A point reached before on a partial path no longer than this one has had
  // every continuation tried from there already. A continuation that avoids
  // that earlier path was open to it too and came out no shorter (so it
  // cannot win: only a strictly shorter path replaces the best); one that
  // runs through the earlier path is longer than the earlier path's own way
  // to that point and on. So the result is the exhaustive search's, found in
  // far fewer steps (a grid of equal edges otherwise has countless paths of
  // the same length).
  if (shortestArrival_[at] != -1 && currentLength_ >= shortestArrival_[at]) return false;
  shortestArrival_[at] = currentLength_;
  searchStack_.push_back(node);
  onStack_[at] = true;
  bool found = false;
  if (node == targetNode_) {
    if (bestLength_ == -1 || currentLength_ < bestLength_) {
      bestLength_ = currentLength_;
      path_.clear();
      for (int onStack : searchStack_) path_.push_back(graph.positions[static_cast<size_t>(onStack)]);
    }
    found = true;
  } else if (bestLength_ == -1 || currentLength_ < bestLength_) {
    // Nearest to the target first, so a good bound is found early; equal
    // distances keep the relations' order.
    if (!searchOrderMade_[at]) {
      const TPoint& target = graph.positions[static_cast<size_t>(targetNode_)];
      auto manhattan = [&](int n) {
        const TPoint& p = graph.positions[static_cast<size_t>(n)];
        return std::llabs(static_cast<int64_t>(p.x) - target.x) + std::llabs(static_cast<int64_t>(p.y) - target.y);
      };
      searchOrder_[at] = graph.neighbours[at];
      std::stable_sort(searchOrder_[at].begin(), searchOrder_[at].end(),
                       [&](int a, int b) { return manhattan(a) < manhattan(b); });
      searchOrderMade_[at] = true;
    }
    const TPoint& here = graph.positions[at];
    for (int next : searchOrder_[at]) {
      const int step = static_cast<int>(Distance(here, graph.positions[static_cast<size_t>(next)]));
      if (bestLength_ != -1 && currentLength_ + step >= bestLength_) continue;
      currentLength_ += step;
      if (SearchWayPoints(graph, next)) found = true;
      currentLength_ -= step;
    }
  }
  onStack_[at] = false;
  searchStack_.pop_back();
  return found;
}

bool TWayFinder::FindCornerPath(const TPoint& start, const TPoint& destination) {
  std::vector<bool> used(border_.size(), false);
  for (size_t seed = 0; seed < border_.size(); ++seed) {
    // An outer border with the holes that lie inside it.
    std::vector<const TPolygon*> group{&border_[seed]};
    used[seed] = true;
    for (size_t other = 0; other < border_.size(); ++other) {
      if (used[other] || border_[other].empty()) continue;
      const TPoint& first = border_[other].front();
      if (IsPointInRegion(first.x, first.y, group)) {
        used[other] = true;
        group.push_back(&border_[other]);
      }
    }
    if (IsPointInRegion(start.x, start.y, group) && IsPointInRegion(destination.x, destination.y, group))
      return SearchRegion(group, start, destination);
  }
  return false;
}

bool TWayFinder::SearchRegion(const std::vector<const TPolygon*>& group, const TPoint& start,
                              const TPoint& destination) {
  std::vector<TPoint> nodes{start};
  for (const TPolygon* polygon : group) nodes.insert(nodes.end(), polygon->begin(), polygon->end());
  nodes.push_back(destination);
  const size_t count = nodes.size();
  std::vector<double> distance(count, 0.0);
  std::vector<size_t> predecessor(count, 0);
  size_t destinationAt = count - 1;
  size_t settled = 1;
  constexpr double kUnreached = 9999999.0;
  // Dijkstra over the corners that see each other inside the region; the
  // settled nodes are kept at the front, so predecessors never move.
  while (destinationAt >= settled) {
    double best = kUnreached;
    size_t from = 0, to = 0;
    for (size_t j = 0; j < settled; ++j)
      for (size_t k = settled; k < count; ++k) {
        const double candidate = distance[j] + Distance(nodes[j], nodes[k]);
        if (candidate < best && IsSegmentInsideRegion(nodes[j], nodes[k], group)) {
          best = candidate;
          from = j;
          to = k;
        }
      }
    if (best >= kUnreached) return false;
    distance[to] = best;
    predecessor[to] = from;
    std::swap(nodes[to], nodes[settled]);
    std::swap(distance[to], distance[settled]);
    std::swap(predecessor[to], predecessor[settled]);
    if (destinationAt == to)
      destinationAt = settled;
    else if (destinationAt == settled)
      destinationAt = to;
    ++settled;
  }
  std::vector<TPoint> reversed;
  for (size_t at = predecessor[destinationAt]; at != 0; at = predecessor[at]) reversed.push_back(nodes[at]);
  path_.assign(reversed.rbegin(), reversed.rend());
  path_.push_back(destination);
  pathIndex_ = 0;
  finalPoint_ = destination;
  return true;
}

bool TWayFinder::IsPointInRegion(double x, double y, const std::vector<const TPolygon*>& group) {
  bool inside = false;
  AnyRegionEdge(group, [&](const TPoint& p, const TPoint& q) {
    const double y1 = p.y, y2 = q.y;
    if ((y1 < y && y2 >= y) || (y2 < y && y1 >= y)) {
      const double crossing = p.x + (y - y1) * (static_cast<double>(q.x) - p.x) / (y2 - y1);
      if (crossing < x) inside = !inside;
    }
    return false;
  });
  return inside;
}

bool TWayFinder::IsSegmentInsideRegion(const TPoint& a, const TPoint& b, const std::vector<const TPolygon*>& group) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // A segment of no length is its one point.
  if (length == 0.0) return IsPointInRegion(a.x, a.y, group);
  const double c = dx / length;
  const double s = dy / length;
  int decided = -1;  // -1 undecided, 0 outside, 1 inside
  AnyRegionEdge(group, [&](const TPoint& p, const TPoint& q) {
    if ((p == a && q == b) || (q == a && p == b)) {
      decided = 1;  // the segment is a border edge
      return true;
    }
    const double px = static_cast<double>(p.x) - a.x, py = static_cast<double>(p.y) - a.y;
    const double qx = static_cast<double>(q.x) - a.x, qy = static_cast<double>(q.y) - a.y;
    const double alongP = px * c + py * s, acrossP = py * c - px * s;
    const double alongQ = qx * c + qy * s, acrossQ = qy * c - qx * s;
    if ((acrossP < 0 && acrossQ > 0) || (acrossP > 0 && acrossQ < 0)) {
      const double along = alongP + (alongQ - alongP) * (0 - acrossP) / (acrossQ - acrossP);
      if (along >= 0 && along <= length) {
        decided = 0;
        return true;
      }
    } else if (acrossP == 0 && acrossQ == 0 && (alongP >= 0 || alongQ >= 0) && (alongP <= length || alongQ <= length)) {
      const bool within = alongP >= 0 && alongP <= length && alongQ >= 0 && alongQ <= length;
      if (!within) {
        decided = 0;
        return true;
      }
    }
    return false;
  });
  if (decided >= 0) return decided == 1;
  return IsPointInRegion(static_cast<double>(static_cast<int>(a.x + dx * 0.5)),
                         static_cast<double>(static_cast<int>(a.y + dy * 0.5)), group);
}

void TWayFinder::SetStraightLine(const TPoint& destination) {
  headingToFinalPoint_ = true;
  pathOnly_ = false;
  finalPoint_ = destination;
  path_.clear();
  pathIndex_ = -1;
  legStarted_ = false;
}

bool TWayFinder::Step(TPointF& position, int& direction, float length) {
  const int last = static_cast<int>(path_.size()) - 1;
  // Nothing to walk to: the walk has ended.
  if (!headingToFinalPoint_ && (pathIndex_ < 0 || pathIndex_ > last)) return true;
  TPoint target = headingToFinalPoint_ ? finalPoint_ : path_[static_cast<size_t>(pathIndex_)];
  const bool reached = static_cast<int>(position.x) == target.x && static_cast<int>(position.y) == target.y;
  if (reached && !headingToFinalPoint_ && pathIndex_ < last) {
    ++pathIndex_;
    target = path_[static_cast<size_t>(pathIndex_)];
  }
  const float dx = static_cast<float>(target.x) - position.x;
  const float dy = static_cast<float>(target.y) - position.y;
  if (reached || !legStarted_) direction = GetDirectionAngle(dx, dy);
  const float root = std::sqrt(dx * dx + dy * dy);
  const float k = root > 0.0f ? length / root : 0.0f;
  position.x += k * dx;
  position.y += k * dy;
  const bool arrived = (dx > 0 && position.x >= static_cast<float>(target.x)) ||
                       (dx < 0 && position.x <= static_cast<float>(target.x)) ||
                       (dy > 0 && position.y >= static_cast<float>(target.y)) ||
                       (dy < 0 && position.y <= static_cast<float>(target.y)) || (dx == 0 && dy == 0);
  if (!arrived) {
    legStarted_ = true;
    return false;
  }
  position = {static_cast<float>(target.x), static_cast<float>(target.y)};
  if (!headingToFinalPoint_ && pathIndex_ < last) {
    legStarted_ = true;
    return false;
  }
  if (pathOnly_ || target == finalPoint_) return true;
  headingToFinalPoint_ = true;
  legStarted_ = false;
  return false;
}

TPoint TWayFinder::GetDestination() const {
  if (pathOnly_) return path_.empty() ? TPoint{-1, -1} : path_.back();
  return finalPoint_;
}

int TWayFinder::GetHeading(const TPoint& position) const {
  const TPoint destination = GetDestination();
  return GetDirectionAngle(static_cast<float>(destination.x - position.x),
                           static_cast<float>(destination.y - position.y));
}
