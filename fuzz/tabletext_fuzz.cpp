// Feeds arbitrary text to the table-text reader and the sprite text form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "baselib/sprite.h"
#include "baselib/tabletext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TTableTextValue value;
  ParseTableText(text, &value);
  TSprite sprite;
  if (sprite.FromText(text)) sprite.ToString();
  return 0;
}
