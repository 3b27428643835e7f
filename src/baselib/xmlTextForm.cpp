// Number and text forms of attribute values. std::to_chars gives exactly the
// C library's "%f" digits but always in the C form, so a process running under
// a locale with a decimal comma still writes files every reader takes back.
#include "baselib/xmlTextForm.h"

#include <algorithm>
#include <charconv>

TXMLNumberText FormatXMLInt(long long value) {
  TXMLNumberText number;
  auto result = std::to_chars(number.text, number.text + sizeof(number.text), value);
  number.size = static_cast<size_t>(result.ptr - number.text);
  return number;
}

TXMLNumberText FormatXMLFloat(float value, int decimals) {
  TXMLNumberText number;
  auto result = std::to_chars(number.text, number.text + sizeof(number.text), value, std::chars_format::fixed,
                              std::clamp(decimals, 0, 9));
  number.size = static_cast<size_t>(result.ptr - number.text);
  return number;
}

std::string EscapeXMLText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  EscapeXMLText(text, [&escaped](const char* data, size_t size) { escaped.append(data, size); });
  return escaped;
}
