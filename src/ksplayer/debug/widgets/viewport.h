// A region of the debug widget kit that the host draws into itself: the
// drawing callback runs clipped to the viewport's rectangle.
#pragma once

#include <functional>

#include "ksplayer/debug/widgets/component.h"

namespace debugkit {

class Viewport : public Component {
 public:
  using TDrawCallback = std::function<void(Viewport& viewport)>;
  void SetDrawCallback(TDrawCallback callback) { callback_ = std::move(callback); }
  void Draw() override;

 private:
  TDrawCallback callback_;
};

}  // namespace debugkit
