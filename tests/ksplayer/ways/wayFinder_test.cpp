// Way finding: the scale table, straight walks, the way-point search and
// its tie rule, the corner search through the border, unreachable targets
// and stepping along a path.
#include "ksplayer/ways/wayFinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "ksplayer/ways/positionRange.h"
#include "testsupport/test_project.h"

namespace {

using namespace xmlname;

class WayFinderTest : public ::testing::Test {
 protected:
  TObjectHandle NewWaySystem(const std::vector<TPoint>& border) { return project.WaySystem(project.scene, border); }
  // Steps until the walk ends (at most limit steps); answers the steps taken.
  int WalkToEnd(TPointF& position, float length = 5.0f, int limit = 1000) {
    for (int step = 1; step <= limit; ++step) {
      int direction = -1;
      if (finder.Step(position, direction, length)) return step;
    }
    return -1;
  }

  TTestProject project;
  TWayFinder finder;
};

TEST_F(WayFinderTest, ScaleTableInterpolatesAndExtrapolates) {
  TObjectHandle ways = NewWaySystem({});
  project.WayPoint(ways, {0, 300}, 100);
  project.WayPoint(ways, {0, 100}, 50);
  project.WayPoint(ways, {0, 200}, -1);  // no size: no entry
  finder.SetWaySystem(ways);
  EXPECT_EQ(finder.GetScaleAt({0, 0}), 100.0f);  // not rebuilt yet: empty
  finder.RebuildScaleTable();
  ASSERT_EQ(finder.GetScaleTable().size(), 2u);
  struct TCase {
    int y;
    float scale;
  };
  for (const TCase& c : std::vector<TCase>{{200, 75}, {400, 125}, {0, 25}, {100, 50}, {300, 100}})
    EXPECT_FLOAT_EQ(finder.GetScaleAt({7, c.y}), c.scale) << c.y;

  // Equal heights: the entry that sorts first (link order) gives the scale.
  TObjectHandle level = NewWaySystem({});
  project.WayPoint(level, {0, 80}, 40);
  project.WayPoint(level, {50, 80}, 60);
  finder.SetWaySystem(level);
  finder.RebuildScaleTable();
  EXPECT_FLOAT_EQ(finder.GetScaleAt({0, 80}), 40.0f);

  // Heights at the ends of the int range extrapolate without overflowing.
  struct TFarCase {
    int y;
    double scale;
  };
  constexpr int kLowest = std::numeric_limits<int>::min(), kHighest = std::numeric_limits<int>::max();
  finder.SetWaySystem(ways);
  finder.RebuildScaleTable();
  for (const TFarCase& c : std::vector<TFarCase>{{kLowest, 25.0 + kLowest / 4.0}, {kHighest, 25.0 + kHighest / 4.0}})
    EXPECT_NEAR(finder.GetScaleAt({0, c.y}), c.scale, std::abs(c.scale) * 1e-6) << c.y;
  TObjectHandle far = NewWaySystem({});
  project.WayPoint(far, {0, kLowest}, 10);
  project.WayPoint(far, {0, kHighest}, 110);
  finder.SetWaySystem(far);
  finder.RebuildScaleTable();
  EXPECT_NEAR(finder.GetScaleAt({0, 0}), 60.0f, 0.01f);

  TObjectHandle single = NewWaySystem({});
  project.WayPoint(single, {0, 80}, 70);
  finder.SetWaySystem(single);
  finder.RebuildScaleTable();
  EXPECT_FLOAT_EQ(finder.GetScaleAt({0, 500}), 70.0f);
}

TEST_F(WayFinderTest, StraightLineWalkEndsAtTheDestination) {
  EXPECT_TRUE(finder.SetWaySystem(NewWaySystem({{0, 0}, {400, 0}, {400, 300}, {0, 300}})));
  finder.SetStraightLine({100, 10});
  EXPECT_EQ(finder.GetDestination(), (TPoint{100, 10}));
  EXPECT_EQ(finder.GetHeading({10, 10}), 360);
  TPointF position{10, 10};
  int direction = -1;
  EXPECT_FALSE(finder.Step(position, direction, 30.0f));
  EXPECT_EQ(direction, 360);
  EXPECT_FLOAT_EQ(position.x, 40.0f);
  direction = -1;
  EXPECT_FALSE(finder.Step(position, direction, 30.0f));
  EXPECT_EQ(direction, -1);  // the same leg: no new direction
  EXPECT_GT(WalkToEnd(position, 30.0f), 0);
  EXPECT_FLOAT_EQ(position.x, 100.0f);
  EXPECT_FLOAT_EQ(position.y, 10.0f);
}

// A room with a wall that leaves a gap at the top; way points lead round it.
class WallRoomTest : public WayFinderTest {
 protected:
  void SetUp() override {
    ways = NewWaySystem({{0, 0}, {400, 0}, {400, 300}, {0, 300}, kPolygonSeparator,
                         {180, 40}, {220, 40}, {220, 290}, {180, 290}});
    a = project.WayPoint(ways, {100, 150});
    b = project.WayPoint(ways, {100, 20});
    c = project.WayPoint(ways, {300, 20});
    d = project.WayPoint(ways, {300, 150});
    project.Relate(a, b);
    project.Relate(b, c);
    project.Relate(c, d);
    ASSERT_TRUE(finder.SetWaySystem(ways));
  }
  TObjectHandle ways, a, b, c, d;
};

TEST_F(WallRoomTest, WayPointPathGoesRoundTheWall) {
  EXPECT_TRUE(finder.IsBlocked({90, 160}, {310, 160}));
  EXPECT_FALSE(finder.IsBlocked({90, 160}, {100, 20}));
  EXPECT_TRUE(finder.GetClosestWayPoint({310, 160}) == d);
  ASSERT_TRUE(finder.FindPath(d, {90, 160}, {310, 160}));
  // Straight to the farthest visible point (b, not a); the last leg leaves
  // the path at the first point that sees the destination (c).
  EXPECT_EQ(finder.GetPath(), (std::vector<TPoint>{{100, 20}, {300, 20}}));
  EXPECT_FALSE(finder.IsPathOnly());
  EXPECT_EQ(finder.GetDestination(), (TPoint{310, 160}));

  TPointF position{90, 160};
  int direction = -1;
  finder.Step(position, direction, 1000.0f);  // overshoots b: stops on it
  EXPECT_FLOAT_EQ(position.x, 100.0f);
  EXPECT_FLOAT_EQ(position.y, 20.0f);
  direction = -1;
  EXPECT_FALSE(finder.Step(position, direction, 10.0f));
  EXPECT_EQ(direction, 360);  // turned toward c
  EXPECT_GT(WalkToEnd(position), 0);
  EXPECT_FLOAT_EQ(position.x, 310.0f);
  EXPECT_FLOAT_EQ(position.y, 160.0f);
}

TEST_F(WallRoomTest, DestinationWithoutCoordinatesEndsAtTheTargetWayPoint) {
  ASSERT_TRUE(finder.FindPath(d, {90, 160}, {-1, 5}));
  EXPECT_TRUE(finder.IsPathOnly());
  EXPECT_EQ(finder.GetDestination(), (TPoint{300, 150}));
  TPointF position{90, 160};
  EXPECT_GT(WalkToEnd(position), 0);
  EXPECT_FLOAT_EQ(position.x, 300.0f);
  EXPECT_FLOAT_EQ(position.y, 150.0f);
}

TEST_F(WallRoomTest, UnconnectedTargetGivesNoWay) {
  TObjectHandle island = project.WayPoint(ways, {350, 250});
  ASSERT_TRUE(finder.SetWaySystem(ways));
  EXPECT_FALSE(finder.FindPath(island, {90, 160}, {360, 260}));
  EXPECT_TRUE(finder.GetPath().empty());
  EXPECT_FALSE(finder.FindPath(island, {90, 160}, {-1, -1}));
  // Nothing to walk: the walk has ended at once.
  TPointF position{90, 160};
  int direction = -1;
  EXPECT_TRUE(finder.Step(position, direction, 5.0f));
  EXPECT_FLOAT_EQ(position.x, 90.0f);
}

TEST_F(WallRoomTest, NewWaySystemStopsAWalk) {
  finder.SetStraightLine({150, 150});
  TPointF position{90, 160};
  int direction = -1;
  EXPECT_FALSE(finder.Step(position, direction, 5.0f));
  finder.SetWaySystem(ways);
  direction = -1;
  EXPECT_TRUE(finder.Step(position, direction, 5.0f));
}

TEST_F(WayFinderTest, EqualRoutesTakeTheFirstNeighbour) {
  // From the start only the first way point is visible; two routes of 100
  // (truncated lengths 50 + 50) lead to the target.
  const std::vector<TPoint> border{{-100, -100}, {200, -100}, {200, 100}, {-100, 100}, kPolygonSeparator,
                                   {10, -50}, {12, -50}, {12, 50}, {10, 50}};
  for (bool upperFirst : {true, false}) {
    SCOPED_TRACE(upperFirst);
    TObjectHandle ways = NewWaySystem(border);
    TObjectHandle start = project.WayPoint(ways, {0, 0});
    TObjectHandle upper = project.WayPoint(ways, {40, -30});
    TObjectHandle lower = project.WayPoint(ways, {40, 30});
    TObjectHandle target = project.WayPoint(ways, {80, 0});
    project.Relate(start, upperFirst ? upper : lower, true);
    project.Relate(start, upperFirst ? lower : upper, true);
    project.Relate(upper, target, true);
    project.Relate(lower, target, true);
    ASSERT_TRUE(finder.SetWaySystem(ways));
    ASSERT_TRUE(finder.FindPath(target, {-20, 0}, {-1, -1}));
    const TPoint middle = upperFirst ? TPoint{40, -30} : TPoint{40, 30};
    EXPECT_EQ(finder.GetPath(), (std::vector<TPoint>{{0, 0}, middle, {80, 0}}));
  }
}

TEST_F(WayFinderTest, ShorterRouteWinsOverTheOneTriedFirst) {
  // The detour lies nearer the target by Manhattan distance, so it is tried
  // first; the search still settles on the shorter route.
  TObjectHandle ways = NewWaySystem({{-100, -200}, {200, -200}, {200, 200}, {-100, 200}, kPolygonSeparator,
                                     {10, -150}, {12, -150}, {12, 150}, {10, 150}});
  TObjectHandle start = project.WayPoint(ways, {0, 0});
  TObjectHandle detour = project.WayPoint(ways, {90, 100});
  TObjectHandle shortcut = project.WayPoint(ways, {40, -60});
  TObjectHandle target = project.WayPoint(ways, {100, 0});
  project.Relate(start, detour);
  project.Relate(start, shortcut);
  project.Relate(detour, target);
  project.Relate(shortcut, target);
  project.Relate(detour, shortcut);
  finder.SetWaySystem(ways);
  ASSERT_TRUE(finder.FindPath(target, {-20, 0}, {-1, -1}));
  EXPECT_EQ(finder.GetPath(), (std::vector<TPoint>{{0, 0}, {40, -60}, {100, 0}}));
}

// Way points as far apart as an int allows: the finder reads them held to
// the position range, so the nearest point and the path are those of the
// same way system with the held positions written in, whose distances and
// lengths fit their types.
TEST_F(WayFinderTest, FarApartWayPointsAreHeldToThePositionRange) {
  constexpr int kLowest = std::numeric_limits<int>::min(), kHighest = std::numeric_limits<int>::max();
  constexpr int kHeld = kPositionLimit;
  struct TCase {
    const char* what;
    std::vector<TPoint> wayPoints;
    std::vector<std::pair<int, int>> relations;  // way point indices, both ways
    bool walledStart;  // a room round the start: only the way points in it are visible
    TPoint start;
    int target;
    int closest;  // to the start
    std::vector<TPoint> path;  // empty: no way
  };
  const std::vector<TCase> cases = {
      {"opposite corners", {{kHighest, kHighest}, {kLowest, kLowest}}, {}, false, {-kHeld + 10, -kHeld + 10}, 1, 1,
       {{-kHeld, -kHeld}}},
      {"crossed corners", {{kLowest, kHighest}, {kHighest, kLowest}}, {}, false, {kHeld - 10, -kHeld + 10}, 1, 1,
       {{kHeld, -kHeld}}},
      {"detour through a far corner",
       {{0, 0}, {kLowest, kLowest}, {50, 50}, {0, 100}},
       {{0, 1}, {1, 3}, {0, 2}, {2, 3}},
       true,
       {2, 1},
       3,
       0,
       {{0, 0}, {50, 50}, {0, 100}}},
  };
  const std::vector<TPoint> room{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
  for (const TCase& c : cases) {
    for (bool writtenHeld : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (writtenHeld ? ", written held" : ", written as given"));
      TObjectHandle ways = NewWaySystem(c.walledStart ? room : std::vector<TPoint>{});
      std::vector<TObjectHandle> points;
      for (const TPoint& position : c.wayPoints)
        points.push_back(project.WayPoint(ways, writtenHeld ? ClampToPositionRange(position) : position));
      for (const auto& [a, b] : c.relations) project.Relate(points[a], points[b]);
      finder.SetWaySystem(ways);
      EXPECT_TRUE(finder.GetClosestWayPoint(c.start) == points[c.closest]);
      EXPECT_EQ(finder.FindPath(points[c.target], c.start, {-1, -1}), !c.path.empty());
      EXPECT_EQ(finder.GetPath(), c.path);
    }
  }
}

TEST_F(WayFinderTest, ARouteLongerThanAnIntStillLosesToAShortOne) {
  // Only the start's way point is visible. From it a chain of legs between
  // opposite corners of the position range, tried first (its first point
  // stands where the target does), sums to more than an int holds; the
  // direct relation to the target is the shorter route.
  constexpr int kHeld = kPositionLimit;
  constexpr int kChainPoints = 800;  // legs of 2,828,427: past 2^31 after 760
  TObjectHandle ways = NewWaySystem({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});
  TObjectHandle start = project.WayPoint(ways, {0, 0});
  TObjectHandle previous = start;
  for (int i = 1; i <= kChainPoints; ++i) {
    const int corner = i % 2 == 1 ? kHeld : -kHeld;
    TObjectHandle next = project.WayPoint(ways, {corner, corner});
    project.Relate(previous, next, true);
    previous = next;
  }
  TObjectHandle target = project.WayPoint(ways, {kHeld, kHeld});
  project.Relate(previous, target, true);
  project.Relate(start, target, true);
  finder.SetWaySystem(ways);
  ASSERT_TRUE(finder.FindPath(target, {2, 1}, {-1, -1}));
  EXPECT_EQ(finder.GetPath(), (std::vector<TPoint>{{0, 0}, {kHeld, kHeld}}));
}

TEST_F(WayFinderTest, CornerSearchWalksRoundAnInnerCorner) {
  // An L-shaped room without way points.
  ASSERT_TRUE(finder.SetWaySystem(NewWaySystem({{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}})));
  ASSERT_TRUE(finder.FindPath({}, {80, 20}, {20, 80}));
  EXPECT_EQ(finder.GetPath(), (std::vector<TPoint>{{40, 40}, {20, 80}}));
  EXPECT_EQ(finder.GetDestination(), (TPoint{20, 80}));
  TPointF position{80, 20};
  EXPECT_GT(WalkToEnd(position), 0);
  EXPECT_FLOAT_EQ(position.x, 20.0f);
  EXPECT_FLOAT_EQ(position.y, 80.0f);

  // A destination outside the border is never reached by the corner search.
  EXPECT_FALSE(finder.FindPath({}, {80, 20}, {80, 80}));
}

TEST_F(WayFinderTest, RegionTestsAtTheBorder) {
  const TPolygon room{{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}};
  const std::vector<const TPolygon*> group{&room};
  EXPECT_TRUE(TWayFinder::IsSegmentInsideRegion({100, 40}, {40, 40}, group));  // along a border edge
  EXPECT_FALSE(TWayFinder::IsSegmentInsideRegion({80, 20}, {20, 80}, group));
  EXPECT_FALSE(TWayFinder::IsSegmentInsideRegion({20, 20}, {120, 20}, group));
  // A segment of no length is its point.
  EXPECT_TRUE(TWayFinder::IsSegmentInsideRegion({20, 20}, {20, 20}, group));
  EXPECT_FALSE(TWayFinder::IsSegmentInsideRegion({80, 80}, {80, 80}, group));
  EXPECT_TRUE(TWayFinder::IsPointInRegion(20, 80, group));
  EXPECT_FALSE(TWayFinder::IsPointInRegion(80, 80, group));
}

TEST_F(WayFinderTest, FewerThanThreeBorderPointsAreNoBorder) {
  EXPECT_FALSE(finder.SetWaySystem(NewWaySystem({{0, 0}, {10, 10}})));
  EXPECT_FALSE(finder.SetWaySystem(TObjectHandle()));
  EXPECT_TRUE(finder.GetClosestWayPoint({0, 0}).IsEmpty());
}

}  // namespace
