// The bars of the debug widget kit: a vertical tool bar, a menu bar and a
// status bar. Bar and MenuBar lay their children out with a sizer of their
// own; the status bar draws itself only.
#pragma once

#include <memory>

#include "ksplayer/debug/widgets/alignSizer.h"
#include "ksplayer/debug/widgets/component.h"

namespace debugkit {

// A 25-pixel wide bar: opaque dark grey with a light edge on its left, or
// at the window's left edge half transparent with a dark edge on its right.
class Bar : public Container {
 public:
  Bar();
  void Draw() override;

 private:
  std::unique_ptr<AlignSizer> sizer_;
};

// A 20-pixel high row of children.
class MenuBar : public Container {
 public:
  MenuBar();

 private:
  std::unique_ptr<AlignSizer> sizer_;
};

// A 19-pixel high strip that lights up under the pointer.
class StatusBar : public Container {
 public:
  StatusBar();
  void Draw() override;
};

}  // namespace debugkit
