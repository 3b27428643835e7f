// The clipped drawing callback.
#include "ksplayer/debug/widgets/viewport.h"

#include "ksplayer/debug/widgets/widgetCanvas.h"

namespace debugkit {

void Viewport::Draw() {
  TWidgetCanvas& canvas = WidgetCanvas();
  canvas.SetScissor(GetLocalRect());
  if (callback_) callback_(*this);
  // What the host draws after the viewport is not clipped to it.
  canvas.DisableScissor();
}

}  // namespace debugkit
