// Alignment of one line in a block.
#include "kscommon/textLayout.h"

// Halves come by shift, so centring a 41-wide line at x 100 starts it at 100 - 20 = 80; a kind
// outside the six gives 0.
int AlignX(int kind, int x, int lineWidth, int blockWidth) {
  switch (kind) {
    case eAlignLeft:
      return x;
    case eAlignRight:
      return x - lineWidth;
    case eAlignCentre:
      return x - (lineWidth >> 1);
    case eAlignBlockLeft:
      return x - (blockWidth >> 1);
    case eAlignBlockRight:
      return x + (blockWidth >> 1) - lineWidth;
    case eAlignBlockCentred:
      return x + ((blockWidth - lineWidth) >> 1);
    default:
      return 0;
  }
}
