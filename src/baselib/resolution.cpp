// Strict parsing of "WIDTHxHEIGHT".
#include "baselib/resolution.h"

#include <charconv>

namespace {

// One run of decimal digits filling the whole text.
bool ParseDigits(std::string_view text, int* out) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *out, 10);
  return ec == std::errc() && ptr == end;
}

}  // namespace

bool ParseResolution(std::string_view text, int* width, int* height) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int w = 0;
  int h = 0;
  if (!ParseDigits(text.substr(0, x), &w) || !ParseDigits(text.substr(x + 1), &h)) return false;
  *width = w;
  *height = h;
  return true;
}
