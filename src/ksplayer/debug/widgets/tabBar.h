// Tabs of the debug widget kit: buttons with a label in their colour, side
// by side in a 20-pixel high bar with a strip of the first tab's colour
// along its bottom.
#pragma once

#include <memory>
#include <string>

#include "ksplayer/debug/widgets/alignSizer.h"
#include "ksplayer/debug/widgets/component.h"

namespace debugkit {

class TabButton : public Component {
 public:
  // At least as wide as the label and 20 pixels, at most 100.
  TabButton(std::string label, int colour);
  void Draw() override;
  // Exactly as wide as the label and 20 pixels.
  void FitToLabel();
  const std::string& GetLabel() const { return label_; }
  int GetColour() const { return colour_; }

 private:
  std::string label_;
  int colour_;
};

class TabBar : public Container {
 public:
  TabBar();
  void Draw() override;
  // Fits the button to its label and adds it to the row.
  void AddTab(TabButton* button);

 private:
  std::unique_ptr<AlignSizer> sizer_;
};

}  // namespace debugkit
