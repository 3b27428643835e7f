// Parsing a command line into the console's verb, keyword, arguments, value
// and switch words. Words are separated by blanks; an argument may be
// quoted to hold blanks.
#include <cctype>

#include "ksplayer/debug/console.h"
#include "ksplayer/debug/consoleLanguage.h"

namespace {

using namespace consolelanguage;

void DropLeadingSpace(std::string& rest) {
  size_t i = 0;
  while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
  rest.erase(0, i);
}

// The next word; it and the blank after it leave the rest.
std::string TakeWord(std::string& rest) {
  const size_t blank = rest.find(' ');
  std::string word;
  if (blank == std::string::npos) {
    word.swap(rest);
    return word;
  }
  word = rest.substr(0, blank);
  rest.erase(0, blank + 1);
  DropLeadingSpace(rest);
  return word;
}

// A word, or a quoted text that ends at a quote followed by a blank or at a
// quote that ends the line (without one it runs to the end).
std::string TakeArgument(std::string& rest) {
  if (rest.empty() || rest[0] != '"') return TakeWord(rest);
  size_t quote = rest.find('"', 1);
  while (quote != std::string::npos && quote + 1 < rest.size() && rest[quote + 1] != ' ')
    quote = rest.find('"', quote + 1);
  std::string argument;
  if (quote == std::string::npos) {
    argument = rest.substr(1);
    rest.clear();
    return argument;
  }
  argument = rest.substr(1, quote - 1);
  rest.erase(0, quote + 1);
  DropLeadingSpace(rest);
  return argument;
}

}  // namespace

void TConsole::ParseCommand() {
  tooManyArguments_ = false;
  keyword_ = eNoKeyword;
  switchWord_ = eNoSwitch;
  traceKind_ = eNoTrace;
  for (std::string& argument : arguments_) argument.clear();
  value_.clear();

  std::string rest = inputLine_;
  DropLeadingSpace(rest);
  verb_ = FindVerb(TakeWord(rest));
  if (verb_ == eExec) {
    value_ = rest;
    rest.clear();
  } else if (verb_ != eInvalid && verb_ != eHelp) {
    keyword_ = FindKeyword(verb_, TakeWord(rest));
    if (const TForm* form = FindForm(verb_, keyword_)) {
      for (TSlot slot : form->slots) {
        switch (slot) {
          case kArgument0:
          case kArgument1:
          case kArgument2: arguments_[slot - kArgument0] = TakeArgument(rest); break;
          case kValueWord: value_ = TakeWord(rest); break;
          case kSwitchWord: switchWord_ = FindSwitch(TakeWord(rest)); break;
          case kTraceWord: traceKind_ = FindTraceKind(TakeWord(rest)); break;
        }
      }
    }
  }
  tooManyArguments_ = !rest.empty();
}
