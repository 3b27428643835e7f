// Integer polygons shared by drawn objects, interfaces, action areas and way
// systems: a stored point list holds several polygons separated by the point
// (-10000, -10000). Splitting and joining such lists, bounding boxes, the
// scanline inside test (several polygons: even-odd, so an inner polygon is a
// hole), segment intersection, the direction angle of a vector and the small
// vertex and edge pickers. Every function is pure.
#pragma once

#include <vector>

#include "baselib/geometry.h"

using TPolygon = std::vector<TPoint>;
using TPolygonList = std::vector<TPolygon>;

// The point between two polygons of a stored list.
inline constexpr TPoint kPolygonSeparator{-10000, -10000};

struct TDoublePoint {
  double x = 0;
  double y = 0;
};

// The output is replaced by the polygons of the stored list. False when some
// polygon has exactly 1 or 2 points (they are produced all the same).
bool SplitPolygons(const std::vector<TPoint>& stored, TPolygonList& polygons);
// The output becomes the polygons' points with a separator before every
// non-empty polygon but the first.
void JoinPolygons(const TPolygonList& polygons, std::vector<TPoint>& stored);
// Where polygon `count` starts in the joined list, counted from base.
int GetJoinedIndex(const TPolygonList& polygons, int count, int base);

// x, y = the least coordinates, width and height inclusive of both ends; all
// zero without points.
TRect GetPolygonBounds(const TPolygon& polygon);
TRect GetPolygonsBounds(const TPolygonList& polygons);

// A point exactly on a crossing is outside; a polygon of fewer than 3
// points contains nothing.
bool IsPointInPolygon(const TPoint& point, const TPolygon& polygon);
// True when an odd number of the polygons contain the point.
bool IsPointInPolygons(const TPoint& point, const TPolygonList& polygons);

// Touching counts as intersecting; collinear segments never intersect.
bool SegmentsIntersect(const TPoint& a, const TPoint& b, const TPoint& c, const TPoint& d);
bool SegmentCrossesPolygon(const TPoint& a, const TPoint& b, const TPolygon& polygon);
bool SegmentCrossesPolygons(const TPoint& a, const TPoint& b, const TPolygonList& polygons);
int CountSegmentCrossings(const TPoint& a, const TPoint& b, const TPolygon& polygon);

// Degrees counter-clockwise on the screen (y down): right 360, up 90, left
// 180, down 270.
int GetDirectionAngle(float dx, float dy);

// Index of the first vertex whose 5 x 5 box holds the point; -1 when none.
int FindVertexNear(const TPoint& point, const TPolygon& polygon);
bool FindVertexNearInPolygons(const TPoint& point, const TPolygonList& polygons, int& polygonIndex,
                              int& vertexIndex);
// (-1, -1) when either index is out of range.
TPoint GetVertex(const TPolygonList& polygons, int polygonIndex, int vertexIndex);
// The first edge within 1.5 pixels of the point: insertIndex is the index a
// new vertex on it takes, projected the point on the edge.
bool FindEdgeNear(const TPoint& point, const TPolygon& polygon, int& insertIndex, TPoint& projected);
bool FindEdgeNearInPolygons(const TPoint& point, const TPolygonList& polygons, int& polygonIndex, int& insertIndex,
                            TPoint& projected);

// p1 and p2 must differ.
TPoint ProjectPointOnLine(const TPoint& p1, const TPoint& p2, const TPoint& q);
bool IsPointInSegmentBox(const TPoint& a, const TPoint& b, const TPoint& p);
// Index of the first rectangle containing the point; -1 when none.
int FindRectContaining(const TPoint& point, const std::vector<TRect>& rects);
// 1, -1 or 0 by the sign of the cross product (1 when negative).
int GetOrientation(const TPoint& a, const TPoint& b, const TPoint& c);
double DotProduct(const TDoublePoint& a, const TDoublePoint& b);
TDoublePoint ToDoublePoint(const TPoint& point);
