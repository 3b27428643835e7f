// The locale's language code looked up among the ISO 639 languages.
#include "ksplayer/scripting/systemLanguage.h"

#include <cctype>

#include "mmedialib/movieLanguage.h"

std::string SystemLanguageName(const std::string& localeName) {
  // "ll_CC.codeset@modifier": the language is the leading letters.
  std::string code;
  for (char c : localeName) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (code.size() < 2 || code.size() > 3) return "unknown";
  const std::string_view name = LanguageOfCode(code);
  if (name == code) return "unknown";
  // "Spanish; Castilian": the first of the names.
  return std::string(name.substr(0, name.find(';')));
}
