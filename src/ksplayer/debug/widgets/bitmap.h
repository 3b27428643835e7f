// A picture in the debug widget kit: a region of a picture file, shown in
// its own size, dimmed unless the pointer is over it.
#pragma once

#include <string>

#include "baselib/geometry.h"
#include "graphicslib/picture.h"
#include "ksplayer/debug/widgets/component.h"

namespace debugkit {

class Bitmap : public Component {
 public:
  Bitmap(const std::string& path, int sourceX, int sourceY, int sourceWidth, int sourceHeight);
  void Draw() override;
  const TRect& GetSource() const { return source_; }

 private:
  TSprite sprite_;
  TPictureIO picture_;
  TRect source_;
};

}  // namespace debugkit
