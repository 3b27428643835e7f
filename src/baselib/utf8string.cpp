// TUtf8String storage, conversions and the byte orders of object names.
#include "baselib/utf8string.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "baselib/utf8decode.h"

namespace {

// Only A to Z change, independent of locale, so bytes of multi-byte characters pass unchanged.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Walks two NUL-terminated texts with bytes taken as signed values.
template <typename Map>
int CompareSigned(const char* a, const char* b, Map map) {
  // Bytes at 0x80 or above are negative as signed char, so "é" (lead C3, -61) sorts before "a".
  for (;; ++a, ++b) {
    const signed char ca = static_cast<signed char>(map(*a));
    const signed char cb = static_cast<signed char>(map(*b));
    if (ca != cb) {
      // A prefix sorts first: "ab" before "abc".
      if (ca == 0) return -1;  // a ended first
      if (cb == 0) return 1;
      return ca < cb ? -1 : 1;
    }
    if (ca == 0) return 0;
  }
}

}  // namespace

TUtf8String::TUtf8String(const wchar_t* text) {
  if (!text) return;
  std::string utf8;
  // Each wchar_t is taken as one code point; a unit AppendUtf8 refuses, such as a surrogate, is
  // left out.
  for (; *text; ++text) AppendUtf8(utf8, static_cast<long>(*text));
  AssignWx(utf8);
}

TUtf8String& TUtf8String::operator=(const TUtf8String& other) {
  if (this != &other) CopyBytes(other.data_, other.size_);
  return *this;
}

// size counts the terminating NUL; null or zero size leaves the string with no buffer and size 0.
void TUtf8String::CopyBytes(const char* bytes, uint32_t size) {
  if (!bytes || size == 0) {
    Clear();
    return;
  }
  // Copy before freeing: the source may be this string's own text.
  char* copy = new char[size];
  std::memcpy(copy, bytes, size);
  Clear();
  data_ = copy;
  size_ = size;
}

void TUtf8String::Assign(const char* text) {
  if (!text || !*text) {
    Clear();
    return;
  }
  // The +1 keeps the NUL inside size_, so "ab" stores 3 bytes.
  CopyBytes(text, static_cast<uint32_t>(std::strlen(text) + 1));
}

void TUtf8String::AssignRange(const char* begin, const char* end) {
  // A range that starts with its NUL holds no text: keeping it would make a
  // string that has text by its size but prints and compares as empty.
  if (!begin || end <= begin || *begin == '\0') {
    Clear();
    return;
  }
  const auto length = static_cast<uint32_t>(end - begin);
  // A range already ending in NUL is copied as it is; otherwise one byte is added for it, so "ab"
  // without NUL also gives size 3.
  if (end[-1] == '\0') {
    CopyBytes(begin, length);
    return;
  }
  char* bytes = new char[length + 1];
  std::memcpy(bytes, begin, length);
  bytes[length] = '\0';
  Clear();
  data_ = bytes;
  size_ = length + 1;
}

void TUtf8String::AssignWx(std::string_view text) {
  // Text after an embedded NUL is dropped.
  text = text.substr(0, text.find('\0'));
  if (text.empty()) {
    Clear();
    return;
  }
  AssignRange(text.data(), text.data() + text.size());
}

void TUtf8String::AssignPath(const std::filesystem::path& path) { AssignWx(path.string()); }

// Takes the other's buffer; the other is left with no buffer and size 0.
void TUtf8String::Move(TUtf8String& other) noexcept {
  if (this == &other) return;
  Clear();
  data_ = other.data_;
  size_ = other.size_;
  other.data_ = nullptr;
  other.size_ = 0;
}

// Drops the old text and leaves n uninitialised bytes for the caller to fill.
void TUtf8String::SetSize(uint32_t n) {
  if (n == 0 && size_ == 0) return;
  Clear();
  if (n == 0) return;
  data_ = new char[n];
  size_ = n;
}

void TUtf8String::Clear() noexcept {
  delete[] data_;
  data_ = nullptr;
  size_ = 0;
}

std::string TUtf8String::ToWx() const {
  if (!data_) return {};
  std::string_view text(data_);
  // Invalid UTF-8 gives an empty result rather than a partial one.
  if (!IsValidUtf8(text)) return {};
  return std::string(text);
}

bool TUtf8String::ToDouble(double* out) const {
  if (!data_) return false;
  const char* first = data_;
  const char* last = data_ + std::strlen(data_);
  while (first < last && (*first == ' ' || (*first >= '\t' && *first <= '\r'))) ++first;
  // from_chars takes no leading '+', so one is skipped unless a '-' follows: " +2.5" gives 2.5,
  // "+-1" fails.
  if (first < last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) return false;
  *out = value;
  return true;
}

bool TUtf8String::Equals(const TUtf8String& other) const {
  // Sizes include the NUL, so differing lengths fail before any byte is read.
  if (size_ != other.size_) return false;
  if (size_ == 0) return true;
  return std::strcmp(data_, other.data_) == 0;
}

bool TUtf8String::EqualsWx(std::string_view text) const {
  text = text.substr(0, text.find('\0'));
  // size_ - 1 is the length without the NUL; a string with no buffer answers false even for empty
  // text.
  return size_ != 0 && size_ - 1 == text.size() && std::memcmp(data_, text.data(), text.size()) == 0;
}

int TUtf8String::Compare(const TUtf8String& other) const {
  // A string with no buffer sorts before any text, and two such strings are equal.
  if (!data_ || !other.data_) return data_ ? 1 : (other.data_ ? -1 : 0);
  return CompareSigned(data_, other.data_, [](char c) { return c; });
}

int TUtf8String::CompareNoCase(const TUtf8String& other) const {
  if (!data_ || !other.data_) return data_ ? 1 : (other.data_ ? -1 : 0);
  return CompareSigned(data_, other.data_, AsciiLower);
}

std::string Utf8ToWxString(const TUtf8String& text) { return text.ToWx(); }

std::string Utf8ToWxPath(const TUtf8String& text, int mode) {
  std::string path = text.ToWx();
  // Mode 1 turns every backslash into "/"; any other mode leaves the text unchanged.
  if (mode == 1) std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::filesystem::path Utf8ToFileName(const TUtf8String& text) {
  // No text gives an empty path rather than a path built from an empty string.
  if (!text.HasText()) return {};
  return std::filesystem::path(text.ToWx());
}
