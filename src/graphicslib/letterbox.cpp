// Letterbox rule: bars left and right when the game is relatively taller than
// the window, above and below otherwise.
#include "graphicslib/letterbox.h"

TRect ComputeLetterbox(const TSize& window, const TSize& render) {
  const int W = window.width, H = window.height;
  const int w = render.width, h = render.height;
  if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return {0, 0, W > 0 ? W : 0, H > 0 ? H : 0};
  int width, height;
  if (static_cast<double>(h) / w > static_cast<double>(H) / W) {
    height = H;
    width = static_cast<int>(w * (static_cast<double>(H) / h));
  } else {
    width = W;
    height = static_cast<int>(h * (static_cast<double>(W) / w));
  }
  return {(W - width) / 2, (H - height) / 2, width, height};
}

int PowerOfTwoAtLeast(int size) {
  int side = 4;
  while (side < size && side < (1 << 30)) side <<= 1;
  return side;
}
