// Escaping text from a file for the log.
#include "baselib/logText.h"

#include <cstdio>

#include "baselib/utf8decode.h"

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  out += escaped;
}

// The line and paragraph separators and the Bidi_Control set (logText.h).
bool BreaksOrReordersTheLine(int codePoint) {
  return codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
         (codePoint >= 0x2028 && codePoint <= 0x2029) || (codePoint >= 0x202A && codePoint <= 0x202E) ||
         (codePoint >= 0x2066 && codePoint <= 0x2069);
}

}  // namespace

std::string LoggableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const char* cursor = text.data();
  const char* end = cursor + text.size();
  while (cursor < end) {
    const auto byte = static_cast<unsigned char>(*cursor++);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendEscaped(out, byte);
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else {
      const char* start = cursor - 1;
      const int codePoint = DecodeUtf8Sequence(byte, &cursor, end);
      // Surrogates and code points past U+10FFFF are no UTF-8 either; the
      // C1 controls are controls.
      if (codePoint < 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
        AppendEscaped(out, byte);
        cursor = start + 1;
      } else if (codePoint < 0xA0 || BreaksOrReordersTheLine(codePoint)) {
        for (const char* b = start; b < cursor; ++b) AppendEscaped(out, static_cast<unsigned char>(*b));
      } else {
        out.append(start, cursor);
      }
    }
  }
  return out;
}
