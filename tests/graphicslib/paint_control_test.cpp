// Paint controls: scroll clamping, bounds, the current control, IntersectRect.
#include "graphicslib/paint_control.h"

#include <gtest/gtest.h>

#include <memory>

#include "graphicslib/rect_ops.h"

TEST(PaintControlTest, ScrollXIsClampedToTheBounds) {
  struct TRow {
    TRect bounds;
    int view;
    float request;
    double exact;
    int integer;
  };
  // The position never drops below bounds.x: a request of 50 with x 100 rises to 100. With a 1280
  // bounds and a 640 view the top is 640. A 640 bounds with an 800 view has no room, so every
  // request ends at 0. The integer position truncates, so 638.9 gives 638.
  const TRow rows[] = {
      {{0, 0, 640, 480}, 800, 300.0f, 0.0, 0},     // view wider than the bounds
      {{0, 0, 640, 480}, 800, -50.0f, 0.0, 0},
      {{0, 0, 1280, 480}, 640, 700.0f, 640.0, 640},
      {{0, 0, 1280, 480}, 640, 639.5f, 640.0, 640},  // pulled up to the maximum
      {{0, 0, 1280, 480}, 640, 638.9f, 638.9f, 638},
      {{0, 0, 1280, 480}, 640, -5.0f, 0.0, 0},
      {{100, 0, 1000, 480}, 640, 50.0f, 100.0, 100},
  };
  for (const TRow& row : rows) {
    TPaintControl control;
    control.InitSize(row.bounds.width, 480);
    // The content width of 2000 is passed so that it never limits the scroll here and only the
    // bounds decide the range.
    control.SetScrollBounds(row.bounds, 2000, 480);
    control.SetViewSize(row.view, 480);
    control.SetScrollX(row.request);
    double x, y;
    control.GetScrollPositionF(x, y);
    EXPECT_FLOAT_EQ(static_cast<float>(x), static_cast<float>(row.exact)) << row.request;
    EXPECT_EQ(control.GetScrollPosition().x, row.integer) << row.request;
  }
}

TEST(PaintControlTest, ScrollYUsesTheVerticalBounds) {
  TPaintControl control;
  control.InitSize(640, 960);
  control.SetViewSize(640, 480);
  // No scroll bounds are set, so the 960 height from InitSize less the 480 view caps y at 480.
  control.SetScrollY(1000);
  EXPECT_EQ(control.GetScrollPosition().y, 480);
}

TEST(PaintControlTest, ScrollBoundsAreRepairedAgainstTheContent) {
  struct TRow {
    TRect given;
    TRect stored;
  };
  // A start outside the content, on either axis, makes the stored bounds the whole 1280x480
  // content. A start inside keeps x but takes the content width, so x 100 is stored with width
  // 1280. A fitting rectangle such as y 40 plus height 400, which ends at 440 within 480, is kept
  // as given.
  const TRow rows[] = {
      {{2000, 0, 1280, 480}, {0, 0, 1280, 480}},  // start past the content
      {{100, 0, 2000, 480}, {100, 0, 1280, 480}},  // keeps x, width reset
      {{-10, 0, 5, 480}, {0, 0, 1280, 480}},       // far edge tested with the given x
      {{0, 500, 1280, 100}, {0, 0, 1280, 480}},
      {{0, 40, 1280, 400}, {0, 40, 1280, 400}},
  };
  for (const TRow& row : rows) {
    TPaintControl control;
    control.SetScrollBounds(row.given, 1280, 480);
    EXPECT_EQ(control.GetScrollBounds(), row.stored);
    // SetScrollBounds sets the control width from the content width even though InitSize was never
    // called.
    EXPECT_EQ(control.GetWidth(), 1280);
  }
}

TEST(PaintControlTest, UnclampedPositionIsClampedByTheNextBounds) {
  TPaintControl control;
  control.InitSize(640, 480);
  // SetScrollPosition stores the point as given, with no clamping.
  control.SetScrollPosition({5000, 5000});
  EXPECT_EQ(control.GetScrollPosition(), (TPoint{5000, 5000}));
  // New bounds clamp the stored position against the 640x480 size from InitSize: 1280 - 640 = 640
  // and 960 - 480 = 480.
  control.SetScrollBounds({0, 0, 1280, 960}, 1280, 960);
  EXPECT_EQ(control.GetScrollPosition(), (TPoint{640, 480}));
  // ResetScrollBounds leaves the position that was already clamped unchanged.
  control.ResetScrollBounds(100, 100);
  EXPECT_EQ(control.GetScrollPosition(), (TPoint{640, 480}));
}

TEST(PaintControlTest, ScreenToViewAddsScrollAndRemovesOffset) {
  TPaintControl control;
  control.InitSize(2000, 480);
  control.SetViewSize(640, 480);
  control.SetScrollX(100);
  control.SetOffset(10, 20);
  // x = 50 + scroll 100 - offset 10 = 140; y = 50 + scroll 0 - offset 20 = 30.
  EXPECT_EQ(control.ScreenToView({50, 50}), (TPoint{140, 30}));
}

TEST(PaintControlTest, DestroyingTheCurrentControlLeavesNoneCurrent) {
  auto a = std::make_unique<TPaintControl>();
  auto b = std::make_unique<TPaintControl>();
  EXPECT_EQ(TPaintControl::GetCurrent(), nullptr);
  a->SetCurrent();
  // Destroying a control that is not current leaves the current one in place.
  b.reset();
  EXPECT_EQ(TPaintControl::GetCurrent(), a.get());
  // Destroying the current control clears the current pointer, so no dangling control is returned.
  a.reset();
  EXPECT_EQ(TPaintControl::GetCurrent(), nullptr);
}

TEST(PaintControlTest, IntersectRect) {
  struct TRow {
    TRect a, b, expected;
    bool meets;
  };
  const TRow rows[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}, false},  // touching edge
      {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}, true},
      {{0, 0, 0, 10}, {0, 0, 10, 10}, {0, 0, 0, 0}, false},
  };
  for (const TRow& row : rows) {
    // out starts non-zero so that the rows show IntersectRect writes zeros when the rectangles do
    // not overlap. A shared edge and a zero width both count as not overlapping.
    TRect out{1, 1, 1, 1};
    EXPECT_EQ(IntersectRect(out, row.a, row.b), row.meets);
    EXPECT_EQ(out, row.expected);
  }
}
