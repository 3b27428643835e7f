// Bitmap font description: the character table and the kerning text.
#include "kscommon/fontDescription.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "baselib/utf8decode.h"

namespace {
constexpr char16_t kSpace = u' ';
constexpr char16_t kPieceSeparator = u'|';
constexpr char16_t kValueSeparator = u'=';

// A base-10 number filling the whole text (leading blanks and a sign
// allowed), within 32 bits.
bool ReadInt32(const std::u16string& text, int32_t& value) {
  std::string ascii;
  for (char16_t c : text) {
    // Any unit above 0x7F rejects the text, so the narrowing to char cannot turn a wide character
    // into a digit.
    if (c > 0x7F) return false;
    ascii += static_cast<char>(c);
  }
  if (ascii.empty()) return false;
  // errno is cleared so that ERANGE can only come from this strtoll call.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(ascii.c_str(), &end, 10);
  // Rejects text with no digits, any trailing text such as "3x" or a trailing blank, and values
  // outside 32 bits.
  if (end == ascii.c_str() || *end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
    return false;
  value = static_cast<int32_t>(parsed);
  return true;
}
}  // namespace

// "a||b" gives "a", "", "b"; "|a" gives "", "a"; "a|" gives only "a"; an empty text gives no parts
// at all.
std::vector<std::u16string> SplitKeepingEmpty(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start < text.size()) {
    const size_t at = text.find(separator, start);
    if (at == std::u16string::npos) {
      parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return parts;
}

bool BuildCharTable(const std::u16string& alphabet, const std::vector<TRect>& letters, int spaceWidth,
                    TFontCharTable& table) {
  table.clear();
  size_t i = 0;
  // Entries beyond the shorter list are ignored, and each letter advances by its rectangle width.
  for (; i < alphabet.size() && i < letters.size(); ++i) {
    const TRect& r = letters[i];
    table[alphabet[i]] = TFontChar{alphabet[i], r.x, r.y, r.width, r.height, r.width};
  }
  // The space is set last, so it replaces any space given in the alphabet.
  table[kSpace] = TFontChar{kSpace, 0, 0, 0, 0, spaceWidth};
  return alphabet.size() == letters.size();
}

TKerningResult ParseKerning(const std::u16string& text, TKerningTable& table) {
  TKerningResult result;
  table.clear();
  // An empty piece, as between "||", splits into no parts, so it makes the whole kerning ignored.
  for (const std::u16string& piece : SplitKeepingEmpty(text, kPieceSeparator)) {
    const std::vector<std::u16string> parts = SplitKeepingEmpty(piece, kValueSeparator);
    // "A=1=2" gives three parts and empties the whole table.
    if (parts.size() != 2) {
      result.ignored = true;
      table.clear();
      return result;
    }
    const std::u16string& name = parts[0];
    int32_t value = 0;
    if (name.empty() || name.size() > 2 || !ReadInt32(parts[1], value)) {
      result.invalidPieces.push_back(piece);
      continue;
    }
    // For "AV=3" the key is 'A' | 'V' << 16; a duplicate name keeps its last value.
    uint32_t key = name[0];
    if (name.size() == 2) key |= static_cast<uint32_t>(name[1]) << 16;
    table[key] = value;
  }
  return result;
}
