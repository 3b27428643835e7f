// Drawing of the bars.
#include "ksplayer/debug/widgets/bars.h"

#include "ksplayer/debug/widgets/widgetCanvas.h"

namespace debugkit {

namespace {
constexpr int kDark = 0x323232;
constexpr int kLight = 0x7D7D7D;
constexpr float kBarWidth = 25;
constexpr float kMenuBarHeight = 20;
constexpr float kStatusBarHeight = 19;
}  // namespace

// The bar owns its sizer and hands it to the container, which does not own it. Setting minimum and
// maximum width to 25 means AlignSizer keeps that width in a band whenever 25 is below the bar's
// equal share.
Bar::Bar() : sizer_(std::make_unique<AlignSizer>()) {
  SetSizer(sizer_.get());
  minWidth = maxWidth = kBarWidth;
}

void Bar::Draw() {
  TWidgetCanvas& canvas = WidgetCanvas();
  // A non-zero x means something lies to the bar's left. At x 0 the bar is half transparent, and a
  // black line is drawn at column width, just past its right edge.
  if (x != 0) {
    canvas.FillRect({0, 0, width, height}, kDark, 1.0f);
    canvas.FillRect({0, 0, 1, height}, kLight, 1.0f);
  } else {
    canvas.FillRect({0, 0, width, height}, kDark, 0.5f);
    canvas.FillRect({width, 0, 1, height}, 0x000000, 1.0f);
  }
  // Children are drawn after the background, on top of it.
  Container::Draw();
}

MenuBar::MenuBar() : sizer_(std::make_unique<AlignSizer>()) {
  SetSizer(sizer_.get());
  minHeight = maxHeight = kMenuBarHeight;
}

// There is no sizer here, so Layout does nothing and AddChild adds nothing.
StatusBar::StatusBar() { minHeight = maxHeight = kStatusBarHeight; }

void StatusBar::Draw() {
  TWidgetCanvas& canvas = WidgetCanvas();
  canvas.FillRect({0, 0, width, 1}, kDark, 1.0f);
  canvas.FillRect({0, 1, width, 1}, kLight, 1.0f);
  // Rows 0 and 1 hold the edge lines, so the fill starts at row 2 and is two rows shorter.
  canvas.FillRect({0, 2, width, height - 2}, IsHovered() ? 0x9A9A9A : 0x5A5A5A, 1.0f);
  canvas.DrawText(2, 2, "Unnuetze Statusbar");
}

}  // namespace debugkit
