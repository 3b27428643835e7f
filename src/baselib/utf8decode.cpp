// UTF-8 decoding by the rules the text renderer relies on, and the strict
// validity test built on the same step.
#include "baselib/utf8decode.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxUnicode = 0x10FFFF;
constexpr int kSurrogateFirst = 0xD800;
constexpr int kSurrogateLast = 0xDFFF;

// C0 and C1 are excluded because they can only form overlong two-byte sequences; bytes 0x80 to
// 0xBF and 0xF5 upward answer 0, the bad-lead case.
int ContinuationCount(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// Eight bytes below 0x80.
bool IsAsciiWord(const char* bytes) {
  // memcpy avoids an unaligned read; the mask tests every byte's high bit, so byte order does not
  // matter.
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return (word & 0x8080808080808080u) == 0;
}

}  // namespace

// Example: E2 82 AC gives lead bits 2, then 2*64+2=130, then 130*64+44=8364 (0x20AC), which is at
// least 0x800 and is returned.
int DecodeUtf8Sequence(unsigned char lead, const char** cursor, const char* end) {
  static constexpr unsigned char kLeadMask[4] = {0, 0x1F, 0x0F, 0x07};
  static constexpr int kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  const int n = ContinuationCount(lead);
  if (n == 0 || end - *cursor < n) return -1;
  int value = lead & kLeadMask[n];
  for (int i = 0; i < n; ++i) {
    const unsigned char byte = static_cast<unsigned char>(**cursor);
    if (byte < 0x80 || byte > 0xBF) return -1;
    value = value * 64 + (byte & 0x3F);
    ++*cursor;
  }
  // Overlong forms fail here: E0 80 80 decodes to 0, below 0x800, so -1.
  return value >= kSmallest[n] ? value : -1;
}

bool IsValidUtf8(std::string_view text) {
  const char* cursor = text.data();
  const char* end = cursor + text.size();
  while (cursor < end) {
    // Long texts (a saved script string of a megabyte) are mostly ASCII,
    // which is passed over a word at a time.
    if (end - cursor >= 8 && IsAsciiWord(cursor)) {
      cursor += 8;
      continue;
    }
    // A lone ASCII byte, or a sequence that does not fit the word test.
    const unsigned char lead = static_cast<unsigned char>(*cursor++);
    if (lead < 0x80) continue;
    const int value = DecodeUtf8Sequence(lead, &cursor, end);
    // Applies the checks DecodeUtf8Sequence leaves to its callers.
    if (value < 0 || value > kMaxUnicode || (value >= kSurrogateFirst && value <= kSurrogateLast)) return false;
  }
  return true;
}

// Example: 0xE9 gives 0xC0|3 = C3, then 0x80|0x29 = A9.
bool AppendUtf8(std::string& out, long codePoint) {
  if (codePoint < 0 || codePoint > kMaxUnicode || (codePoint >= kSurrogateFirst && codePoint <= kSurrogateLast))
    return false;
  const auto c = static_cast<unsigned long>(codePoint);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  constexpr char16_t kReplacement = 0xFFFD;
  std::u16string out;
  // UTF-16 never needs more units than the UTF-8 text has bytes.
  out.reserve(text.size());
  const char* cursor = text.data();
  const char* end = cursor + text.size();
  while (cursor < end) {
    const unsigned char lead = static_cast<unsigned char>(*cursor++);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      continue;
    }
    // After a bad sequence the cursor stays past the continuation bytes already taken, so the next
    // byte starts fresh and the bad part yields one U+FFFD.
    const int value = DecodeUtf8Sequence(lead, &cursor, end);
    if (value < 0 || value > kMaxUnicode || (value >= kSurrogateFirst && value <= kSurrogateLast)) {
      out += kReplacement;
    } else if (value >= 0x10000) {
      // Example: U+1F600 minus 0x10000 is 0xF600, giving D83D and DE00.
      out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(value);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    long code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 combine to 0x10000 + 0x3D*1024 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, code);  // a lone surrogate is dropped
  }
  return out;
}
