// Walks arbitrary bytes the way the text renderer does, and through the
// string class's conversions and orders.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "baselib/utf8decode.h"
#include "baselib/utf8string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* cursor = reinterpret_cast<const char*>(data);
  const char* end = cursor + size;
  while (cursor < end) {
    const unsigned char lead = static_cast<unsigned char>(*cursor++);
    if (lead >= 0x80) DecodeUtf8Sequence(lead, &cursor, end);
  }
  IsValidUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const TUtf8String text(reinterpret_cast<const char*>(data), end);
  const TUtf8String half(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size / 2);
  text.ToWx();
  text.Compare(half);
  text.CompareNoCase(half);
  double number;
  text.ToDouble(&number);
  return 0;
}
