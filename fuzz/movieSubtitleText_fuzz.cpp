// Styled subtitle events from a movie file, read for their text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mmedialib/movieSubtitleText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StyledSubtitleText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
