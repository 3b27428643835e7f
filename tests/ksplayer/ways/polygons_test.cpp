// Polygon utilities: splitting stored lists, the scanline inside test with
// its vertex rules, holes, segment intersection, angles and the pickers.
#include "ksplayer/ways/polygons.h"

#include <gtest/gtest.h>

namespace {

// The 10 by 10 square from the origin, reused below as the plain polygon for inside tests,
// crossings and pickers.
const TPolygon kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(Polygons, SplitAtSeparatorsAndJoinBack) {
  const std::vector<TPoint> stored{{0, 0}, {10, 0}, {10, 10}, {0, 10}, kPolygonSeparator,
                                   {4, 4}, {6, 4}, {6, 6}, {4, 6}};
  // The list starts with a stray polygon so the size check proves SplitPolygons replaces the list
  // rather than appending to it.
  TPolygonList polygons{{{1, 1}}};  // replaced
  EXPECT_TRUE(SplitPolygons(stored, polygons));
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0], kSquare);
  std::vector<TPoint> joined;
  JoinPolygons(polygons, joined);
  EXPECT_EQ(joined, stored);
  // Joined indices count the separators: the square fills indices 0 to 3 and the separator takes
  // 4, so polygon 1, vertex 0 is at 5.
  EXPECT_EQ(GetJoinedIndex(polygons, 1, 0), 5);
  EXPECT_EQ(GetJoinedIndex(polygons, 0, 3), 3);

  // Separators at the ends and in a row make no empty polygon; a polygon of
  // two points is reported but kept.
  const std::vector<TPoint> odd{kPolygonSeparator, {0, 0}, {1, 1}, kPolygonSeparator, kPolygonSeparator,
                                {5, 5}, {6, 5}, {6, 6}, kPolygonSeparator};
  // The false result reports the two-point polygon, yet it is still stored, so the list holds
  // polygons of 2 and 3 points.
  EXPECT_FALSE(SplitPolygons(odd, polygons));
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0].size(), 2u);
  EXPECT_EQ(polygons[1].size(), 3u);
}

TEST(Polygons, ScanlineInsideTest) {
  struct TCase {
    TPoint point;
    bool inside;
  };
  // Points on a crossing are outside; so are points on the top and bottom
  // edges, which meet the end vertex of a side edge.
  const TCase square[] = {{{5, 5}, true},   {{5, 9}, true},    {{0, 5}, false}, {{10, 5}, false},
                          {{5, 0}, false},  {{5, 10}, false},  {{1, 1}, true},  {{-1, 5}, false},
                          {{11, 5}, false}, {{5, -1}, false}};
  // The columns x = 0 and x = 10 both test outside, while (1,1), one step in from the corner, is
  // inside.
  for (const TCase& c : square) EXPECT_EQ(IsPointInPolygon(c.point, kSquare), c.inside) << c.point.x << "," << c.point.y;

  // The apex of this triangle is a peak: the line through it crosses twice.
  const TPolygon triangle{{0, 0}, {10, 10}, {-10, 10}};
  // Every point on the apex row y = 0 is outside, the apex itself included.
  for (int x : {-5, -1, 0, 1, 5}) EXPECT_FALSE(IsPointInPolygon({x, 0}, triangle)) << x;
  EXPECT_TRUE(IsPointInPolygon({0, 5}, triangle));
  // A list that cannot enclose anything answers false.
  EXPECT_FALSE(IsPointInPolygon({0, 5}, {{0, 0}, {10, 10}}));  // fewer than 3 points
}

TEST(Polygons, InnerPolygonIsAHole) {
  TPolygonList polygons;
  // The result is ignored here; this is the valid list from the split test, which gives an outer
  // square and an inner one.
  SplitPolygons({{0, 0}, {10, 0}, {10, 10}, {0, 10}, kPolygonSeparator, {4, 4}, {6, 4}, {6, 6}, {4, 6}}, polygons);
  // Inside the outer polygon but not the inner counts as inside; inside both is the hole, so (5,5)
  // is outside.
  EXPECT_TRUE(IsPointInPolygons({2, 5}, polygons));
  EXPECT_FALSE(IsPointInPolygons({5, 5}, polygons));
  EXPECT_FALSE(IsPointInPolygons({20, 5}, polygons));
}

TEST(Polygons, SegmentIntersection) {
  struct TCase {
    TPoint a, b, c, d;
    bool intersect;
  };
  // A touching endpoint counts; collinear segments never do, even when they overlap; a segment of
  // no length never intersects.
  const TCase cases[] = {
      {{0, 0}, {10, 0}, {5, 0}, {5, 5}, true},     // touching
      {{0, 0}, {10, 0}, {12, 0}, {15, 0}, false},  // collinear
      {{0, 0}, {10, 0}, {3, 0}, {7, 0}, false},    // collinear overlap
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
      {{0, 0}, {10, 10}, {20, 0}, {30, 10}, false},
      {{5, 5}, {5, 5}, {0, 0}, {10, 10}, false},   // no length
  };
  for (const TCase& c : cases) EXPECT_EQ(SegmentsIntersect(c.a, c.b, c.c, c.d), c.intersect);
  EXPECT_TRUE(SegmentCrossesPolygon({-5, 5}, {5, 5}, kSquare));
  EXPECT_FALSE(SegmentCrossesPolygon({2, 2}, {8, 8}, kSquare));
  // The horizontal line at y = 5 meets the left and right edges, giving 2; the two-point list has
  // no closed edges to cross.
  EXPECT_EQ(CountSegmentCrossings({-5, 5}, {15, 5}, kSquare), 2);
  EXPECT_EQ(CountSegmentCrossings({-5, 5}, {15, 5}, {{0, 0}, {10, 10}}), 0);
  // The empty first polygon is passed over and the square still reports the crossing.
  EXPECT_TRUE(SegmentCrossesPolygons({-5, 5}, {5, 5}, {{}, kSquare}));
}

TEST(Polygons, DirectionAngles) {
  struct TCase {
    float dx, dy;
    int angle;
  };
  // Degrees turn counterclockwise with y pointing down, so up (0,-1) is 90; east gives 360 rather
  // than 0, and a zero vector gives 270, the same as down.
  const TCase cases[] = {{1, 0, 360}, {0, -1, 90}, {-1, 0, 180}, {0, 1, 270}, {1, -1, 45}, {-1, 1, 225},
                         {-1, -1, 135}, {1, 1, 315}, {0, 0, 270}};
  for (const TCase& c : cases) EXPECT_EQ(GetDirectionAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

TEST(Polygons, BoundsAndPickers) {
  // Widths and heights include both ends: x from -2 to 3 gives 6 and y from 1 to 7 gives 7.
  EXPECT_EQ(GetPolygonBounds({{1, 1}, {3, 4}}), (TRect{1, 1, 3, 4}));
  EXPECT_EQ(GetPolygonBounds({}), TRect{});
  EXPECT_EQ(GetPolygonsBounds({{{1, 1}}, {{-2, 7}, {3, 4}}}), (TRect{-2, 1, 6, 7}));

  const TPolygon corner{{0, 0}, {10, 10}, {0, 20}};
  // A vertex is found 2 off on each axis but not 3 off in x.
  EXPECT_EQ(FindVertexNear({8, 8}, corner), 1);
  EXPECT_EQ(FindVertexNear({12, 12}, corner), 1);
  EXPECT_EQ(FindVertexNear({13, 10}, corner), -1);
  int polygonIndex = -1, vertexIndex = -1;
  // Nothing in the square is near (1,19); vertex 2 of corner, at (0,20), is reported through the
  // two output indices.
  EXPECT_TRUE(FindVertexNearInPolygons({1, 19}, {kSquare, corner}, polygonIndex, vertexIndex));
  EXPECT_EQ(polygonIndex, 1);
  EXPECT_EQ(vertexIndex, 2);
  EXPECT_EQ(GetVertex({kSquare}, 0, 2), (TPoint{10, 10}));
  // An out-of-range vertex or polygon index answers (-1,-1).
  EXPECT_EQ(GetVertex({kSquare}, 0, 4), (TPoint{-1, -1}));
  EXPECT_EQ(GetVertex({kSquare}, 1, 0), (TPoint{-1, -1}));

  int insert = -1;
  TPoint projected;
  // The edge from vertex 0 to vertex 1 is near, so a new vertex would be inserted at 1, projected
  // to (5,0) on that edge.
  EXPECT_TRUE(FindEdgeNear({5, 1}, kSquare, insert, projected));
  EXPECT_EQ(insert, 1);
  EXPECT_EQ(projected, (TPoint{5, 0}));
  EXPECT_TRUE(FindEdgeNear({9, 5}, kSquare, insert, projected));
  EXPECT_EQ(insert, 2);
  EXPECT_EQ(projected, (TPoint{10, 5}));
  // The centre is 5 from every edge, which is beyond reach.
  EXPECT_FALSE(FindEdgeNear({5, 5}, kSquare, insert, projected));
  // A repeated vertex is passed over, not divided by.
  EXPECT_FALSE(FindEdgeNear({5, 5}, {{5, 5}, {5, 5}, {5, 5}}, insert, projected));
  EXPECT_TRUE(FindEdgeNearInPolygons({10, 3}, {{{50, 50}, {60, 50}, {60, 60}}, kSquare}, polygonIndex, insert, projected));
  EXPECT_EQ(polygonIndex, 1);

  EXPECT_EQ(ProjectPointOnLine({0, 0}, {10, 0}, {4, 7}), (TPoint{4, 0}));
  // The projection lands on the whole line, and a line of no length projects everything onto its
  // one point.
  EXPECT_EQ(ProjectPointOnLine({0, 0}, {10, 10}, {10, 0}), (TPoint{5, 5}));
  EXPECT_EQ(ProjectPointOnLine({3, 3}, {3, 3}, {10, 0}), (TPoint{3, 3}));
  EXPECT_TRUE(IsPointInSegmentBox({10, 0}, {0, 10}, {10, 10}));
  EXPECT_FALSE(IsPointInSegmentBox({10, 0}, {0, 10}, {11, 10}));
  // A rectangle holds x from its start up to but not including start plus width, so {5,5,1,1}
  // holds (5,5) but not (6,5).
  EXPECT_EQ(FindRectContaining({5, 5}, {{0, 0, 5, 5}, {5, 5, 1, 1}}), 1);
  EXPECT_EQ(FindRectContaining({6, 5}, {{0, 0, 5, 5}, {5, 5, 1, 1}}), -1);
  // The sign of the cross product of the two edges: 10*10 - 0*0 is positive, giving 1, and
  // collinear points give 0.
  EXPECT_EQ(GetOrientation({0, 0}, {10, 0}, {0, 10}), 1);
  EXPECT_EQ(GetOrientation({0, 0}, {0, 10}, {10, 0}), -1);
  EXPECT_EQ(GetOrientation({0, 0}, {5, 5}, {10, 10}), 0);
  EXPECT_DOUBLE_EQ(DotProduct(ToDoublePoint({2, 3}), ToDoublePoint({4, -1})), 5.0);
}

}  // namespace
