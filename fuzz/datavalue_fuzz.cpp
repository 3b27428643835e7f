// Field values set from attribute text of project files: every kind must take
// any bytes without reading past the range, and a path never keeps a
// backslash.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "datastruct/data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  const char* end = begin + size;
  bool flag = false;
  int32_t number = 0;
  float real = 0.0f;
  TUtf8String text, path;
  ParseValueAttribute(begin, end, eKindBool, &flag);
  ParseValueAttribute(begin, end, eKindInt, &number);
  ParseValueAttribute(begin, end, eKindFloat, &real);
  ParseValueAttribute(begin, end, eKindString, &text);
  ParseValueAttribute(begin, end, eKindPath, &path);
  if (std::strchr(path.CStr(), '\\') != nullptr) __builtin_trap();
  if (text.HasText() && std::memcmp(text.CStr(), begin, std::strlen(text.CStr())) != 0) __builtin_trap();
  return 0;
}
