// Attribute parsing. Integer overflow is done in unsigned arithmetic (defined
// wrapping) or clamped, never left to signed overflow; floats are read with a
// private "C" locale object, so the process locale is neither consulted nor
// changed.
#include "baselib/xmlAttribute.h"

#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool IsCBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

size_t RangeSize(const char* begin, const char* end) {
  return begin != nullptr && end > begin ? static_cast<size_t>(end - begin) : 0;
}

locale_t CNumericLocale() {
  static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return locale;
}

}  // namespace

bool ParseXMLBool(const char* begin, const char* end) {
  return RangeSize(begin, end) == 1 && (*begin == 'T' || *begin == 't');
}

int ParseXMLDecimal(const char* begin, const char* end) {
  const size_t size = RangeSize(begin, end);
  size_t i = 0;
  const bool negative = size > 0 && begin[0] == '-';
  if (negative) i = 1;
  uint32_t value = 0;
  for (; i < size && begin[i] != '\0'; ++i) {  // as far as the C text goes
    const int digit = static_cast<signed char>(begin[i]) - '0';
    value = value * 10u + static_cast<uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);  // modular since C++20
}

int ParseXMLDecimal(const char* text) {
  if (text == nullptr) return 0;
  return ParseXMLDecimal(text, text + std::strlen(text));
}

int ParseXMLInt(const char* begin, const char* end) {
  const size_t size = RangeSize(begin, end);
  size_t i = 0;
  while (i < size && IsCBlank(begin[i])) ++i;
  bool negative = false;
  if (i < size && (begin[i] == '+' || begin[i] == '-')) negative = begin[i++] == '-';
  // Accumulate the magnitude, stopping once it passes every int.
  constexpr uint64_t kLimit = static_cast<uint64_t>(INT_MAX) + 1;
  uint64_t magnitude = 0;
  for (; i < size && begin[i] >= '0' && begin[i] <= '9'; ++i) {
    magnitude = std::min<uint64_t>(magnitude * 10 + static_cast<uint64_t>(begin[i] - '0'), kLimit + 1);
  }
  if (negative) return magnitude >= kLimit ? INT_MIN : -static_cast<int>(magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

float ParseXMLFloat(const char* begin, const char* end) {
  const size_t size = RangeSize(begin, end);
  if (size == 0) return 0.0f;
  // strtod needs a terminated text; attribute values are short.
  char small[128];
  std::string large;
  const char* text = small;
  if (size < sizeof(small)) {
    std::memcpy(small, begin, size);
    small[size] = '\0';
  } else {
    large.assign(begin, size);
    text = large.c_str();
  }
  const locale_t locale = CNumericLocale();
  const double value = locale != nullptr ? strtod_l(text, nullptr, locale) : std::strtod(text, nullptr);
  // IEEE floats hold infinities, so narrowing a huge double is defined (it
  // rounds to an infinity) and needs no clamp.
  static_assert(std::numeric_limits<float>::is_iec559);
  return static_cast<float>(value);
}

std::string ParseXMLString(const char* begin, const char* end) { return std::string(begin, RangeSize(begin, end)); }

std::filesystem::path ParseXMLPath(const char* begin, const char* end) {
  std::string text = ParseXMLString(begin, end);
  std::replace(text.begin(), text.end(), '\\', '/');
  return std::filesystem::path(std::move(text));
}
