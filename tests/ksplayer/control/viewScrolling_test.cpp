// The arithmetic of the scene view's scrolling: step sizes, the scroll to a
// point, the follow directions and the centring on a character.
#include "ksplayer/control/viewScrolling.h"

#include <gtest/gtest.h>

namespace {

// A scene twice as wide and twice as high as its 400 x 300 view.
TScrollView View(double x, double y) { return {x, y, 800, 600, 400, 300}; }

// Standing characters face 270 and are not walking. An empty drawn rectangle makes the scrolling
// code use the position instead of a drawn middle, as the centring test shows.
TScrollCharacter Standing(TPoint position, TRect drawn = {}) { return {position, drawn, 270, false}; }
// Directions here are 0 right, 180 left, 90 up and 270 down, as the follow cases pair them with
// their scrolls.
TScrollCharacter Walking(TPoint position, int direction, TRect drawn = {}) {
  return {position, drawn, direction, true};
}

// Up to 500 ms the step is elapsed time times speed: 10 x 0.3 = 3 and 500 x 0.2 = 100. From 501 ms
// on it is one pixel, even at speed 2, and no time gives no step.
TEST(ViewScrolling, AStepIsTimeTimesSpeedButOnePixelAfterAPause) {
  struct TCase {
    int elapsed;
    float speed;
    double step;
  };
  const std::vector<TCase> cases = {{10, 0.3f, 3.0}, {500, 0.2f, 100.0}, {501, 0.2f, 1.0}, {5000, 2.0f, 1.0},
                                    {0, 1.0f, 0.0}};
  // EXPECT_NEAR is used because 0.3f is not exact as a float, so 10 x 0.3f is only close to 3.
  for (const TCase& c : cases) EXPECT_NEAR(ScrollStepSize(c.elapsed, c.speed), c.step, 1e-4) << c.elapsed;
}

// The view scrolls from 0 to 400 across and 0 to 300 down, the content less the view. Each axis
// moves one step towards the target. It lands on the target when it is nearer than a step, so 95 +
// 10 becomes 100. It reports no move when already there, or when the target lies beyond the range
// and the view sits at that end.
TEST(ViewScrolling, ScrollToPointMovesStopsOnTheTargetAndAtTheEdge) {
  struct TCase {
    const char* what;
    TScrollView view;
    TPoint target;
    double step;
    TScrollToStep expected;
  };
  const std::vector<TCase> cases = {
      {"towards the target on both axes", View(0, 0), {100, 50}, 10, {10, 10, true, true}},
      {"the last step lands on the target", View(95, 48), {100, 50}, 10, {100, 50, true, true}},
      {"back to the left and up", View(300, 200), {100, 150}, 25, {275, 175, true, true}},
      {"arrived: nothing to do", View(100, 50), {100, 50}, 10, {100, 50, false, false}},
      {"beyond the right edge: the axis cannot move", View(400, 0), {700, 0}, 10, {400, 0, false, false}},
      {"left of the start: nothing to do at 0", View(0, 0), {-50, -20}, 10, {0, 0, false, false}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TScrollToStep step = StepScrollTo(c.view, c.target, c.step);
    EXPECT_DOUBLE_EQ(step.x, c.expected.x);
    EXPECT_DOUBLE_EQ(step.y, c.expected.y);
    EXPECT_EQ(step.movedX, c.expected.movedX);
    EXPECT_EQ(step.movedY, c.expected.movedY);
  }
}

// The drawn rectangle plus the distance is checked against the view. For 320 + 32 = 352, plus 49
// gives 401, which is past the right side at 400, so right starts; with width 31 it gives 400, on
// the edge, so nothing starts. A walking character starts only the way it walks, while a standing
// one starts whatever it faces. Walking the other way stops a running scroll; standing keeps it.
TEST(ViewScrolling, FollowDirectionsStartAndStop) {
  struct TCase {
    const char* what;
    TScrollView view;
    TScrollCharacter character;
    int horizontal, vertical;
    int expectedHorizontal, expectedVertical;
  };
  // Horizontal distance 50, vertical 20.
  const std::vector<TCase> cases = {
      {"walking right, right edge + 49 past the view", View(0, 0), Walking({330, 150}, 0, {320, 100, 32, 50}), 0, 0,
       kScrollRight, kScrollNone},
      {"walking right, right edge + 49 on the view's edge", View(0, 0), Walking({330, 150}, 0, {320, 100, 31, 50}),
       0, 0, kScrollNone, kScrollNone},
      {"walking left near the right edge does not start", View(0, 0), Walking({330, 150}, 180, {320, 100, 32, 50}),
       0, 0, kScrollNone, kScrollNone},
      {"standing near the left border starts whatever its direction", View(100, 0),
       Standing({140, 150}, {130, 100, 20, 50}), 0, 0, kScrollLeft, kScrollNone},
      {"turning back while walking stops the right scroll", View(100, 0), Walking({400, 150}, 180), kScrollRight, 0,
       kScrollNone, kScrollNone},
      {"standing still keeps the right scroll", View(100, 0), Standing({400, 150}), kScrollRight, 0, kScrollRight,
       kScrollNone},
      {"turning right stops the left scroll", View(100, 0), Walking({150, 150}, 0), kScrollLeft, 0, kScrollNone,
       kScrollNone},
      {"near the top starts up", View(0, 100), Standing({200, 115}, {190, 110, 20, 40}), 0, 0, kScrollNone,
       kScrollUp},
      {"near the bottom walking down starts down", View(0, 0), Walking({200, 290}, 270, {190, 250, 20, 40}), 0, 0,
       kScrollNone, kScrollDown},
      {"walking down stops the up scroll", View(0, 100), Walking({200, 200}, 270), 0, kScrollUp, kScrollNone,
       kScrollNone},
      {"walking up stops the down scroll", View(0, 100), Walking({200, 200}, 90), 0, kScrollDown, kScrollNone,
       kScrollNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    int horizontal = c.horizontal, vertical = c.vertical;
    UpdateFollowDirections(c.view, c.character, 50, 20, horizontal, vertical);
    EXPECT_EQ(horizontal, c.expectedHorizontal);
    EXPECT_EQ(vertical, c.expectedVertical);
  }
}

// The step moves towards the view's middle, at view position plus 200 across or 150 down, until
// the character is there or the content's edge is reached. Then that direction becomes none. Below
// the middle, the drawn middle 240 + 20 = 260 is past 150, so y goes from 0 to 5, and the position
// 280 plays no part.
TEST(ViewScrolling, FollowStepsUntilTheCharacterIsInTheMiddle) {
  struct TCase {
    const char* what;
    TScrollView view;
    TScrollCharacter character;
    int horizontal, vertical;
    double x, y;
    bool moved;
    int expectedHorizontal, expectedVertical;
  };
  const std::vector<TCase> cases = {
      {"right of the middle: moves right", View(0, 0), Standing({300, 150}), kScrollRight, 0, 5, 0, true,
       kScrollRight, 0},
      {"at the middle: stops", View(100, 0), Standing({300, 150}), kScrollRight, 0, 100, 0, false, kScrollNone, 0},
      {"at the content's edge: stops", View(400, 0), Standing({790, 150}), kScrollRight, 0, 400, 0, false,
       kScrollNone, 0},
      {"left of the middle: moves left", View(200, 0), Standing({300, 150}), kScrollLeft, 0, 195, 0, true, kScrollLeft,
       0},
      {"below the middle: moves down by the drawn middle", View(0, 0), Standing({200, 280}, {190, 240, 20, 40}), 0,
       kScrollDown, 0, 5, true, 0, kScrollDown},
      {"above the middle: moves up", View(0, 200), Standing({200, 300}, {190, 260, 20, 40}), 0, kScrollUp, 0, 195,
       true, 0, kScrollUp},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    int horizontal = c.horizontal, vertical = c.vertical;
    // The -1 catches an output left unwritten. x and y are set even on an axis that does not move,
    // to the view's own position.
    double x = -1, y = -1;
    EXPECT_EQ(StepFollowDirections(c.view, c.character, 5, horizontal, vertical, x, y), c.moved);
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(y, c.y);
    EXPECT_EQ(horizontal, c.expectedHorizontal);
    EXPECT_EQ(vertical, c.expectedVertical);
  }
}

// The right edge 390 + 50 passes 400, so right replaces left. The drawn top 100 and bottom 150 lie
// well inside the 300 high view, so vertical stays down. In the second view, 310 - 300 = 10 and
// 205 - 200 = 5 fall under the distances 50 and 20, so left and up start.
TEST(ViewScrolling, ANewFollowedCharacterStartsOnlyTheDirectionsItNeeds) {
  int horizontal = kScrollLeft, vertical = kScrollDown;
  StartFollowDirections(View(0, 0), Standing({380, 150}, {370, 100, 20, 50}), 50, 20, horizontal, vertical);
  EXPECT_EQ(horizontal, kScrollRight);
  EXPECT_EQ(vertical, kScrollDown) << "no reason to scroll vertically: left as it was";
  horizontal = vertical = kScrollNone;
  StartFollowDirections(View(300, 200), Standing({320, 210}, {310, 205, 20, 40}), 50, 20, horizontal, vertical);
  EXPECT_EQ(horizontal, kScrollLeft);
  EXPECT_EQ(vertical, kScrollUp);
}

TEST(ViewScrolling, CentringUsesTheDrawnMiddleOrThePosition) {
  // The result is the position less half the view: 500 - 200 = 300 and 400 - 150 = 250.
  EXPECT_EQ(CenteredScrollPosition(View(0, 0), Standing({500, 400})), (TPoint{300, 250}));
  // With a drawn rectangle its middle counts: 320 + 81 / 2 = 360, and 360 - 150 = 210. The result
  // is not clamped to the scroll range, as the -203 of the next case shows.
  EXPECT_EQ(CenteredScrollPosition(View(0, 0), Standing({500, 400}, {490, 320, 20, 81})), (TPoint{300, 210}));
  // Odd view sizes: the halves round down.
  EXPECT_EQ(CenteredScrollPosition({0, 0, 800, 600, 401, 301}, Standing({-3, 10})), (TPoint{-203, -140}));
}

}  // namespace
