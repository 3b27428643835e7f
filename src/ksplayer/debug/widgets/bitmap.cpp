// The picture component.
#include "ksplayer/debug/widgets/bitmap.h"

#include <filesystem>

#include "ksplayer/debug/widgets/widgetCanvas.h"

namespace debugkit {

// The members are built in the order they are declared, so sprite_ is loaded before the body
// copies it into picture_.
Bitmap::Bitmap(const std::string& path, int sourceX, int sourceY, int sourceWidth, int sourceHeight)
    : sprite_(std::filesystem::path(path)), source_{sourceX, sourceY, sourceWidth, sourceHeight} {
  picture_.CopyFrom(sprite_);
  // Minimum and maximum both equal the source region, so the sizer's "keep" rule holds the picture
  // at that size.
  minWidth = maxWidth = static_cast<float>(sourceWidth);
  minHeight = maxHeight = static_cast<float>(sourceHeight);
}

// White shows the picture at full brightness under the pointer; grey dims it otherwise.
void Bitmap::Draw() { WidgetCanvas().DrawPicture(picture_, source_, IsHovered() ? 0xFFFFFF : 0x999999); }

}  // namespace debugkit
