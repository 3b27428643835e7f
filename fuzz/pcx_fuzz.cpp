// Fuzzes the PCX decoder: header checks and run-length data.
#include "graphicslib/picture_pcx.h"
#include "picture_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPicturePCX pcx;
  FuzzDecodeWith(pcx, data, size);
  return 0;
}
