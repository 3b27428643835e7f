// The labelled entry and the tween.
#include "ksplayer/debug/widgets/widgetExtras.h"

#include "ksplayer/debug/widgets/widgetCanvas.h"

namespace debugkit {

void DrawLabelledEntry(const TRectF& rect, const std::string& label, bool hovered) {
  TWidgetCanvas& canvas = WidgetCanvas();
  if (hovered) canvas.FillRect(rect, 0x5A5A5A, 1.0f);
  canvas.DrawText(rect.x + 10, rect.y + 2, label);
}

bool TTween::Step(double t) {
  // A tween of no length is over at once.
  const double fraction = duration > 0 ? (t - start) / duration : 2.0;
  if (fraction > 1) {
    value = to;
    return false;
  }
  value = easing ? easing(from, to, fraction) : Linear(from, to, fraction);
  return true;
}

}  // namespace debugkit
