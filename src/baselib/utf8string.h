// TUtf8String: the compact owned UTF-8 text the project data keeps for every
// name, string, path and text value. It is a pointer and an exact-size heap
// block so tables of thousands of objects stay small; the empty string owns
// nothing. The program-wide text type is std::string holding UTF-8, and file
// names are std::filesystem::path; the conversions below bridge to them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class TUtf8String {
 public:
  TUtf8String() = default;
  TUtf8String(const TUtf8String& other) { CopyBytes(other.data_, other.size_); }
  TUtf8String(TUtf8String&& other) noexcept { Move(other); }
  explicit TUtf8String(const char* text) { Assign(text); }
  TUtf8String(const char* begin, const char* end) { AssignRange(begin, end); }
  explicit TUtf8String(const std::string& text) { AssignWx(text); }
  explicit TUtf8String(const wchar_t* text);
  explicit TUtf8String(const std::filesystem::path& path) { AssignPath(path); }
  ~TUtf8String() { Clear(); }

  TUtf8String& operator=(const TUtf8String& other);
  TUtf8String& operator=(TUtf8String&& other) noexcept {
    if (this != &other) Move(other);
    return *this;
  }

  // The bytes up to and including the NUL; empty for null or "".
  void Assign(const char* text);
  // [begin, end): a NUL is appended unless the range already ends with one;
  // empty when the range starts with a NUL.
  void AssignRange(const char* begin, const char* end);
  // Program text; copied up to its first NUL.
  void AssignWx(std::string_view text);
  void AssignPath(const std::filesystem::path& path);
  // Takes over the other's buffer; the other becomes empty.
  void Move(TUtf8String& other) noexcept;
  // Replaces the text by n bytes of undefined content for the caller to fill.
  void SetSize(uint32_t n);
  void Clear() noexcept;

  bool HasText() const { return size_ != 0; }
  // Bytes held, including the terminating NUL; 0 when empty.
  uint32_t Size() const { return size_; }
  // Never null.
  const char* CStr() const { return data_ ? data_ : ""; }
  // Null when empty.
  const char* Data() const { return data_; }
  char* Data() { return data_; }

  // The text as program text; empty when it is not valid UTF-8.
  std::string ToWx() const;
  std::string ToWxString() const { return ToWx(); }
  // False when empty or when the whole text is not one number.
  bool ToDouble(double* out) const;

  bool Equals(const TUtf8String& other) const;
  bool operator==(const TUtf8String& other) const { return Equals(other); }
  bool operator!=(const TUtf8String& other) const { return !Equals(other); }
  // An empty string never equals, not even an empty text.
  bool EqualsWx(std::string_view text) const;
  // The order of object names: empty first, bytes compared as signed values
  // (so non-ASCII sorts before ASCII), a proper prefix first. Answers -1, 0, 1.
  int Compare(const TUtf8String& other) const;
  // Compare after lower-casing A to Z.
  int CompareNoCase(const TUtf8String& other) const;

 private:
  void CopyBytes(const char* bytes, uint32_t size);

  char* data_ = nullptr;
  uint32_t size_ = 0;
};

std::string Utf8ToWxString(const TUtf8String& text);
// Mode 1 turns every backslash into "/"; other modes change nothing.
std::string Utf8ToWxPath(const TUtf8String& text, int mode);
// An empty path for the empty string.
std::filesystem::path Utf8ToFileName(const TUtf8String& text);
