// The words of the console's command language: verbs, the keywords each
// verb accepts with the words each form takes, switch words and trace
// kinds. The parser, the commands and the completion lists share them.
#pragma once

#include <string>
#include <vector>

namespace consolelanguage {

// What follows a verb and keyword, in order.
enum TSlot { kArgument0, kArgument1, kArgument2, kValueWord, kSwitchWord, kTraceWord };

struct TForm {
  int verb;
  int keyword;
  std::vector<TSlot> slots;
};

// The verb of a word (case ignored); TConsole::eInvalid for any other.
int FindVerb(const std::string& word);
// The keyword of a word that the verb accepts; TConsole::eNoKeyword else.
int FindKeyword(int verb, const std::string& word);
// The form of a verb and keyword; null when the verb does not take it.
const TForm* FindForm(int verb, int keyword);
int FindSwitch(const std::string& word);
int FindTraceKind(const std::string& word);
// The verb's keywords as the completion list offers them, in list order.
const std::vector<std::string>& KeywordNames(int verb);
// A keyword's name ("SCENE" for TConsole::eScene).
const char* KeywordName(int keyword);

bool EqualsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace consolelanguage
