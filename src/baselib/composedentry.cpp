// Container kinds, entry-name formatting and parsing.
#include "baselib/composedentry.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

// One row per container kind. The row's position is the kind's TContainerKind value, since
// KindLetter and KindExtension index the table by kind.
struct KindInfo {
  char letter;
  const char* extension;
  const char* numberedExtension;  // printf format, or the plain extension
};

// Savegames ('g') have empty extensions, so KindExtension answers empty for them. The 'k' and 'o'
// rows have no %03d, so their number is ignored. For example, KindExtension(1, 7) gives "ks007"
// and KindExtension(6, 7) gives "ko".
constexpr KindInfo kKinds[] = {
    {'k', "kes", "kes"}, {'s', "ks", "ks%03d"}, {'c', "kc", "kc%03d"}, {'m', "kk", "kk%03d"},
    {'g', "", ""},       {'i', "ki", "ki%03d"}, {'o', "ko", "ko"},
};
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

// Offsets counted back from the end of an entry extension of length L.
constexpr size_t kEntrySuffixLength = 13;  // "#c#nnn#iiiii#"

// The whole text as a decimal number; a minus only where allowed.
bool ReadDecimal(std::string_view text, bool allowMinus, int& value) {
  // from_chars takes a leading '-' for an int by itself, so the caller's rule is checked here
  // first. Requiring the whole text to be read rejects "12a" and " 12".
  if (text.empty() || (!allowMinus && text[0] == '-')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

size_t FileNameStart(const std::string& path) {
  // Both separators count, so "a\b.c" and "a/b.c" both give 2.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot, or npos. A leading dot starts a hidden
// file's name, not an extension.
size_t ExtensionDot(const std::string& path) {
  const size_t start = FileNameStart(path);
  const size_t dot = path.find_last_of('.');
  // A dot at or before the name's start belongs to a directory ("x.d/file") or opens a hidden name
  // (".cfg"). Neither is an extension.
  if (dot == std::string::npos || dot <= start) return std::string::npos;
  return dot;
}

}  // namespace

// Unknown kinds share the main kind's letter, so parsing their names gives kind 0.
char KindLetter(int kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind].letter : 'k'; }

int KindOfLetter(char letter) {
  for (int kind = 0; kind < kKindCount; ++kind)
    if (kKinds[kind].letter == letter) return kind;
  return -1;
}

std::string KindExtension(int kind, int number) {
  if (kind < 0 || kind >= kKindCount) return {};
  if (number < 0) return kKinds[kind].extension;
  char text[32];
  // %03d pads but does not cut. Number 7 gives "ks007", and 1234 gives "ks1234".
  std::snprintf(text, sizeof text, kKinds[kind].numberedExtension, number);
  return text;
}

std::string MakeEntryExtension(const std::string& extension, int kind, int number, int index) {
  char suffix[48];
  // Extension "png", kind 1, number 7, index 42 gives "png#s#007#00042#". Number -1 prints as
  // "-01", which keeps the field three wide.
  std::snprintf(suffix, sizeof suffix, "#%c#%03d#%05d#", KindLetter(kind), number, index);
  return extension + suffix;
}

bool ParseEntryName(const std::string& name, TParsedEntryName& parsed) {
  const size_t dot = ExtensionDot(name);
  if (dot == std::string::npos) return false;
  const std::string extension = name.substr(dot + 1);
  const size_t length = extension.size();
  // "pic.png#s#007#00042#" has the extension "png#s#007#00042#" (16 chars). Its last 13 chars are
  // the suffix: letter at 1, number at 3..5, index at 7..11.
  if (length < kEntrySuffixLength) return false;
  const std::string suffix = extension.substr(length - kEntrySuffixLength);
  // "#c#nnn#iiiii#": all four separators, so that a mangled name is a plain path.
  if (suffix[0] != '#' || suffix[2] != '#' || suffix[6] != '#' || suffix[12] != '#') return false;
  TParsedEntryName result;
  const std::string_view fields(suffix);
  if (!ReadDecimal(fields.substr(7, 5), false, result.index)) return false;
  // The number allows a minus because MakeEntryExtension writes -1 as "-01".
  if (!ReadDecimal(fields.substr(3, 3), true, result.number)) return false;
  result.kind = KindOfLetter(suffix[1]);
  if (result.kind < 0) return false;
  // `parsed` is written only on success.
  parsed = result;
  return true;
}

std::string FileExtension(const std::string& path) {
  const size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string FileStem(const std::string& path) {
  const size_t start = FileNameStart(path);
  const size_t dot = ExtensionDot(path);
  // "dir/pic.png#s#007#00042#" gives "pic", which is the picture-header key used by GetMemoryFile.
  return path.substr(start, (dot == std::string::npos ? path.size() : dot) - start);
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  const size_t dot = ExtensionDot(path);
  const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
  // An empty extension drops the dot as well.
  return extension.empty() ? stem : stem + "." + extension;
}

std::string NumberedContainerPath(const std::string& basePath, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", number);
  // "scenes.ks" with 7 gives "scenes.ks007". "scenes", which has no extension, gives "scenes.007".
  return ReplaceExtension(basePath, FileExtension(basePath) + digits);
}
