// Two small pieces of the debug widget kit that no component uses yet: the
// drawing of a labelled entry, and a tween that moves a value from one end
// to the other over a time.
#pragma once

#include <functional>
#include <string>

#include "graphicslib/rect_ops.h"

namespace debugkit {

// The entry's rectangle lit while hovered, its label 10 pixels in.
void DrawLabelledEntry(const TRectF& rect, const std::string& label, bool hovered);

struct TTween {
  using TEasing = std::function<double(double from, double to, double fraction)>;
  static double Linear(double from, double to, double fraction) { return from + (to - from) * fraction; }

  double start = 0;
  double duration = 0;
  double from = 0;
  double to = 0;
  double value = 0;
  TEasing easing = Linear;

  // The value at time t; false (the value at its end) once the time is over.
  bool Step(double t);
};

}  // namespace debugkit
