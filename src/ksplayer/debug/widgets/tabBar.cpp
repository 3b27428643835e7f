// Tab buttons and their bar.
#include "ksplayer/debug/widgets/tabBar.h"

#include "ksplayer/debug/widgets/widgetCanvas.h"

namespace debugkit {

namespace {
// Added to the label's measured width: a label 40 pixels wide gives a tab 60 pixels wide.
constexpr float kLabelPadding = 20;
constexpr float kMaxTabWidth = 100;
// The bar's fixed height, which also places the strip: its top is 17 pixels down with these
// values.
constexpr float kTabBarHeight = 20;
constexpr float kStripHeight = 3;
// Added to a tab's colour under the pointer.
constexpr int kHoverLift = 0x011111;
}  // namespace

TabButton::TabButton(std::string label, int colour) : label_(std::move(label)), colour_(colour) {
  minWidth = static_cast<float>(WidgetCanvas().TextWidth(label_)) + kLabelPadding;
  maxWidth = kMaxTabWidth;
}

void TabButton::FitToLabel() { minWidth = maxWidth = static_cast<float>(WidgetCanvas().TextWidth(label_)) + kLabelPadding; }

void TabButton::Draw() {
  TWidgetCanvas& canvas = WidgetCanvas();
  // While hovered, kHoverLift is added to the packed colour as a whole number, e.g. 0x202020
  // becomes 0x313131.
  canvas.FillRect({0, 0, width, height}, IsHovered() ? colour_ + kHoverLift : colour_, 1.0f);
  canvas.DrawText(5, 1, label_);
}

TabBar::TabBar() : sizer_(std::make_unique<AlignSizer>()) {
  SetSizer(sizer_.get());
  minHeight = maxHeight = kTabBarHeight;
}

void TabBar::Draw() {
  // The children are drawn first, so the strip is painted over them.
  Container::Draw();
  if (GetChildren().empty()) return;
  // The strip is drawn only when the first child is a TabButton; a bar whose first child is
  // another kind of component gets none.
  if (const auto* first = dynamic_cast<const TabButton*>(GetChildren().front()))
    WidgetCanvas().FillRect({0, height - kStripHeight, width, kStripHeight}, first->GetColour(), 1.0f);
}

void TabBar::AddTab(TabButton* button) {
  button->FitToLabel();
  // The second field gets the number of children at the time of the call, so it is 0 for the first
  // tab added.
  sizer_->Add({button, static_cast<int>(GetChildren().size()), Sizer::kBorder, Sizer::kBandFirst});
}

}  // namespace debugkit
