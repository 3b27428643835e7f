// ISO 639-2 lookup for the language choice of movie tracks.
#include "mmedialib/movieLanguage.h"

#include <iterator>

namespace {

struct TLanguageRow {
  std::string_view name;
  std::string_view terminology;
  std::string_view bibliographic;  // empty where it equals the terminology code
  std::string_view twoLetter;      // empty where none exists
};

constexpr TLanguageRow kLanguages[] = {
#include "mmedialib/isoLanguageTable.inc"
};

bool RowHolds(const TLanguageRow& row, std::string_view code) {
  return code == row.terminology || (!row.bibliographic.empty() && code == row.bibliographic) ||
         (!row.twoLetter.empty() && code == row.twoLetter);
}

}  // namespace

std::string_view LanguageOfCode(std::string_view code) {
  if (code.empty()) return code;
  for (auto row = std::rbegin(kLanguages); row != std::rend(kLanguages); ++row)
    if (RowHolds(*row, code)) return row->name;
  return code;
}

bool LanguageCodesMatch(std::string_view wanted, std::string_view tag) {
  if (wanted.empty() || tag.empty()) return false;
  return LanguageOfCode(wanted) == LanguageOfCode(tag);
}
