// How the scene view moves, as plain arithmetic on the view and the scroll
// character: the smooth scroll to a point the game sets, the follow
// directions that start when the character comes near the view's border and
// stop once it has passed the middle (or turns back while walking), the jump
// that centres the view on the character, and the step size that turns the
// time since the last step into pixels without catching up after a pause.
//
// The game control reads the view from the shown scene, calls these and
// writes the results back through the scene, which keeps them within its
// scroll bounds.
#pragma once

#include "baselib/geometry.h"

// Values of GameScrollDirectionHorizontal and GameScrollDirectionVertical.
enum TScrollDirection : int {
  kScrollNone = 0,
  kScrollLeft = 1,
  kScrollRight = 2,
  kScrollUp = 3,
  kScrollDown = 4,
};

// After a pause longer than this, a step moves one pixel instead of the
// distance the whole pause would give.
inline constexpr int kScrollPauseMs = 500;

struct TScrollView {
  double x = 0, y = 0;  // the exact scroll position
  int contentWidth = 0, contentHeight = 0;
  int viewWidth = 0, viewHeight = 0;
};

struct TScrollCharacter {
  TPoint position;
  // Where its picture was drawn; a rectangle without area stands for the
  // position alone.
  TRect drawRect;
  int direction = 0;  // degrees: 0 right, 90 up, 180 left, 270 down
  bool moving = false;
};

// The drawn rectangle, or the position as an empty rectangle when nothing
// was drawn.
TRect ScrollRectOf(const TScrollCharacter& character);

// Pixels for one step: one after a long pause, else time times speed
// (pixels per millisecond).
double ScrollStepSize(int elapsedMs, float pixelsPerMs);

// One step towards target; an axis that has reached the target or the
// content's edge does not move.
struct TScrollToStep {
  double x = 0, y = 0;
  bool movedX = false, movedY = false;
};
TScrollToStep StepScrollTo(const TScrollView& view, const TPoint& target, double step);

// The follow directions after this frame's look at the character (the
// distances are the game's horizontal and vertical scroll distances).
void UpdateFollowDirections(const TScrollView& view, const TScrollCharacter& character, int horizontalDistance,
                            int verticalDistance, int& horizontal, int& vertical);
// Moves the view by step along the directions; a direction whose goal is
// reached (the character at the view's middle, or the content's edge)
// becomes kScrollNone. True when the view moved.
bool StepFollowDirections(const TScrollView& view, const TScrollCharacter& character, double step, int& horizontal,
                          int& vertical, double& x, double& y);
// The directions a character starts when it becomes the one the view
// follows; a direction without reason to start is left as it is.
void StartFollowDirections(const TScrollView& view, const TScrollCharacter& character, int horizontalDistance,
                           int verticalDistance, int& horizontal, int& vertical);
// The scroll position that puts the character in the middle of the view
// (before the scene clamps it).
TPoint CenteredScrollPosition(const TScrollView& view, const TScrollCharacter& character);
