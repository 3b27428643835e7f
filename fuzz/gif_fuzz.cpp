// Fuzzes the GIF decoder: header and block walk, LZW data.
#include "graphicslib/picture_gif.h"
#include "picture_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPictureGIF gif;
  FuzzDecodeWith(gif, data, size);
  return 0;
}
