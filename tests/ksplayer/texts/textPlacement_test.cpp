// Where a speaker's text stands (above him, beside him, kept inside the
// area) and the balance of his speech across the view.
#include "ksplayer/texts/textPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(TextPlacement, AboveOrBesideTheSpeakerAndInsideTheArea) {
  struct TCase {
    const char* name;
    TRect speaker;
    TSize block;
    TRect area;
    TPoint anchor;  // the block's horizontal centre and top
  };
  const TRect view{0, 0, 640, 480};
  const std::vector<TCase> cases = {
      {"centred above the head", {300, 200, 40, 100}, {100, 20}, view, {320, 180}},
      {"odd widths halve downward", {301, 200, 41, 100}, {101, 20}, view, {321, 180}},
      {"exactly fits above", {300, 20, 40, 100}, {100, 20}, view, {320, 0}},
      // No room above: at the top of his rectangle, on the side with more room.
      {"beside, more room on the right", {100, 10, 40, 100}, {100, 20}, view, {189, 10}},
      {"beside, more room on the left", {500, 10, 40, 100}, {100, 20}, view, {450, 10}},
      {"beside, equal room goes right", {300, 10, 40, 100}, {100, 20}, view, {389, 10}},
      // Kept inside: the start moves to the area's start, or the block ends
      // one column inside the area's right edge.
      {"left edge", {0, 200, 20, 100}, {100, 20}, view, {50, 180}},
      {"right edge", {620, 200, 20, 100}, {100, 20}, view, {589, 180}},
      {"wider than the area, starting inside", {400, 200, 40, 100}, {700, 20}, view, {289, 180}},
      {"wider than the area, starting left of it", {10, 200, 40, 100}, {700, 20}, {100, 0, 640, 480}, {450, 180}},
      {"bottom edge, one row inside", {300, 100, 40, 100}, {100, 20}, {0, 0, 640, 90}, {320, 69}},
      {"scrolled view", {950, 200, 40, 100}, {100, 20}, {960, 0, 640, 480}, {1010, 180}},
      {"background line: the scroll bounds", {950, 200, 40, 100}, {100, 20}, {0, 0, 1600, 480}, {970, 180}},
      {"nothing drawn", {0, 0, 0, 0}, {100, 20}, view, {50, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TPoint anchor = PlaceTextAboveSpeaker(c.speaker, c.block, c.area);
    EXPECT_EQ(anchor.x, c.anchor.x);
    EXPECT_EQ(anchor.y, c.anchor.y);
  }
}

TEST(TextPlacement, SpeechBalanceFollowsThePlaceInTheView) {
  struct TCase {
    int x, scrollX, viewWidth, panFactor;
    int balance;
  };
  const std::vector<TCase> cases = {
      {640, 0, 640, 50, 50},     // the right edge
      {320, 0, 640, 50, 0},      // the middle
      {0, 0, 640, 50, -50},      // the left edge
      {640, 0, 640, 100, 100},
      {480, 0, 640, 8, 4},       // the default factor: 50 * 8 / 100
      {2000, 0, 640, 100, 100},  // beyond the view: its edge
      {-30, 0, 640, 100, -100},
      {1280, 960, 640, 100, 0},  // scrolled
      {100, 0, 0, 100, 0},       // no view
      {639, 0, 640, 100, 99},    // truncated
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SpeakerBalance(c.x, c.scrollX, c.viewWidth, c.panFactor), c.balance)
        << c.x << " in " << c.scrollX << "+" << c.viewWidth << " at " << c.panFactor;
}

}  // namespace
