// The letterbox rule for windows and render sizes of every shape.
#include "graphicslib/letterbox.h"

#include <gtest/gtest.h>

TEST(LetterboxTest, Table) {
  struct TRow {
    TSize window, render;
    TRect expected;
  };
  // Each row fits the render aspect inside the window and centres it. For 1920x1080 with 1024x768
  // the height limits: 768 scales to 1080, the width becomes 1440 and x = (1920 - 1440) / 2 = 240.
  // For 1001x777 the width limits: 480 x 1001 / 640 = 750.75 gives 750, and y = (777 - 750) / 2
  // gives 13.
  const TRow rows[] = {
      {{1920, 1080}, {1024, 768}, {240, 0, 1440, 1080}},
      {{1280, 1024}, {1280, 720}, {0, 152, 1280, 720}},
      {{1024, 768}, {1024, 768}, {0, 0, 1024, 768}},
      {{800, 600}, {640, 480}, {0, 0, 800, 600}},
      {{1366, 768}, {640, 480}, {171, 0, 1024, 768}},
      {{1001, 777}, {640, 480}, {0, 13, 1001, 750}},  // odd sizes truncate toward zero
      {{333, 1000}, {640, 480}, {0, 375, 333, 249}},
      {{1, 1}, {640, 480}, {0, 0, 1, 0}},
      {{640, 480}, {0, 480}, {0, 0, 640, 480}},  // nothing to scale: the whole window
      {{0, 0}, {640, 480}, {0, 0, 0, 0}},
  };
  for (const TRow& row : rows) {
    EXPECT_EQ(ComputeLetterbox(row.window, row.render), row.expected)
        << row.window.width << "x" << row.window.height << " " << row.render.width << "x" << row.render.height;
  }
}

TEST(LetterboxTest, FramebufferSidesArePowersOfTwo) {
  EXPECT_EQ(PowerOfTwoAtLeast(1366), 2048);
  EXPECT_EQ(PowerOfTwoAtLeast(768), 1024);
  EXPECT_EQ(PowerOfTwoAtLeast(1024), 1024);
  // A request of 1 comes back as 4, so results never fall below 4, while an exact power such as
  // 1024 is kept.
  EXPECT_EQ(PowerOfTwoAtLeast(1), 4);
}
