// Feeds arbitrary project text to the bitmap font description: the alphabet
// paired with rectangles cut from the input, and the kerning text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "baselib/utf8decode.h"
#include "kscommon/fontDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<TRect> letters;
  for (size_t i = 0; i + 4 <= size && letters.size() < 64; i += 4)
    letters.push_back({data[i], data[i + 1], static_cast<int8_t>(data[i + 2]), data[i + 3]});
  TFontCharTable chars;
  BuildCharTable(text, letters, size > 0 ? data[0] : 0, chars);
  TKerningTable kerning;
  ParseKerning(text, kerning);
  Utf16ToUtf8(text);
  return 0;
}
