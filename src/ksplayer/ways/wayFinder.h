// TWayFinder: the walking road of one character inside a scene's way system.
// A way system has a border (one or more polygons; inner ones are holes) and
// way points linked to the points reachable from them. A walk request becomes
// a path of points: through the way points when some are visible from the
// start, else around the border's corners; Step then moves a position along
// it. The finder also keeps the scale table, from which a character's size
// at a given height on the screen is read.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/geometry.h"
#include "datastruct/objecthandle.h"
#include "ksplayer/ways/polygons.h"

// A walking position between pixels.
struct TPointF {
  float x = 0;
  float y = 0;
};

// One row of the scale table: a way point's y and its size in percent.
struct TScalePoint {
  int y = 0;
  int16_t scale = 100;
};

class TWayFinder {
 public:
  TWayFinder() = default;

  // Takes the border and way points of a WaySystems object and drops any
  // walk in progress (a mover stops). False when the border has fewer than
  // 3 points: callers then snap destinations to way points.
  bool SetWaySystem(const TObjectHandle& waySystem);
  // One entry per way point with a size (PointSize not -1), by y.
  void RebuildScaleTable();
  // The scale at the point's y, interpolated (and extrapolated, unclamped)
  // between the nearest entries; 100 without entries.
  float GetScaleAt(const TPoint& point) const;

  // Whether the border stands between the two points.
  bool IsBlocked(const TPoint& a, const TPoint& b) const;
  // The way point nearest to the point; empty without way points.
  TObjectHandle GetClosestWayPoint(const TPoint& point) const;
  // Where a way point stands, its PointPosition held to the position range
  // as a character's position is: every distance and path length stays
  // exact, whatever the project or a script wrote. Every reader of a way
  // point's position goes through here.
  static TPoint GetWayPointPosition(const TObjectHandle& wayPoint);

  // Plans a walk from start to destination ending at (or passing) the
  // target way point; a destination with x or y -1 ends at the target. False
  // when there is no way.
  bool FindPath(const TObjectHandle& targetWayPoint, const TPoint& start, const TPoint& destination);
  // A walk straight to the destination.
  void SetStraightLine(const TPoint& destination);
  // Moves the position by length toward the next point; direction is set
  // (callers preset -1) whenever a new leg starts. True when the walk has
  // ended, also when there is nothing to walk.
  bool Step(TPointF& position, int& direction, float length);
  // Where the walk ends: the last path point (-1, -1 when none) for a walk
  // along the path only, else the final point.
  TPoint GetDestination() const;
  int GetHeading(const TPoint& position) const;
  bool IsPathOnly() const { return pathOnly_; }

  // For tests and the debug overlay.
  const std::vector<TPoint>& GetPath() const { return path_; }
  int GetPathIndex() const { return pathIndex_; }
  const TPolygonList& GetBorder() const { return border_; }
  const std::vector<TScalePoint>& GetScaleTable() const { return scaleTable_; }

  // The region tests of the corner search, on a group of polygons (an outer
  // border and the holes inside it).
  static bool IsPointInRegion(double x, double y, const std::vector<const TPolygon*>& group);
  static bool IsSegmentInsideRegion(const TPoint& a, const TPoint& b, const std::vector<const TPolygon*>& group);

 private:
  // The way points as a graph of indices, built for one search.
  struct TGraph;

  TObjectHandle FindStartWayPoint(const std::vector<size_t>& visible, const TPoint& start) const;
  bool SearchWayPoints(const TGraph& graph, int node);
  bool FindCornerPath(const TPoint& start, const TPoint& destination);
  bool SearchRegion(const std::vector<const TPolygon*>& group, const TPoint& start, const TPoint& destination);

  std::vector<TScalePoint> scaleTable_;
  TPolygonList border_;
  // The bounding box of each border polygon: a segment outside it cannot
  // cross that polygon.
  std::vector<TRect> borderBounds_;
  std::vector<TObjectHandle> wayPoints_;
  std::vector<TPoint> path_;
  int pathIndex_ = -1;
  bool legStarted_ = false;
  // Path lengths in 64 bits: a long route of legs across the position
  // range sums to more than an int holds.
  int64_t bestLength_ = -1;
  int64_t currentLength_ = -1;
  int targetNode_ = -1;
  std::vector<int> searchStack_;
  std::vector<bool> onStack_;
  // Per node, the shortest partial length it was reached with; -1 never.
  std::vector<int64_t> shortestArrival_;
  // Per node, its relations nearest to the target first; made once a search.
  std::vector<std::vector<int>> searchOrder_;
  std::vector<bool> searchOrderMade_;
  TPoint finalPoint_;
  bool headingToFinalPoint_ = false;
  bool pathOnly_ = true;
};
