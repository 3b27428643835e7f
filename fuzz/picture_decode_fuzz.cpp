// Fuzzes the whole decode road of every picture format: the first byte
// chooses the codec, the transparency kind and the buffer layout; the rest
// is the file.
#include <cstdint>

#include "picture_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kExtensions[] = {"png", "jpg", "webp", "gif", "pcx", "png", "webp", "jpg"};
  const uint8_t control = data[0];
  auto format = CreatePictureFormat(kExtensions[control & 7]);
  TPictureMEM picture;
  picture.SetMemoryBlock(&FuzzDecodeBlock());
  picture.SetTransparency((control >> 3) & 3, 0x00FF00);
  TPictureInput input{{data + 1, size - 1}, "fuzz", "fuzz"};
  DecodePicture(*format, input, picture, {(control & 0x20) == 0, (control & 0x40) != 0});
  return 0;
}
