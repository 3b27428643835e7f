// The tables of the command language.
#include "ksplayer/debug/consoleLanguage.h"

#include <cctype>

#include "ksplayer/debug/console.h"

namespace consolelanguage {

namespace {

using C = TConsole;

// FindVerb returns TConsole::eChange plus the position in this table, so the order must follow the
// verb numbers from eChange on.
const char* const kVerbNames[] = {"CHANGE", "SET", "PRINT", "SHOW", "CLEAR", "ADD", "REMOVE", "EXEC", "HELP"};

// Indexed by keyword number; 0 is unused.
const char* const kKeywordNames[] = {"",
                                     "ANIMATIONS",
                                     "CHARACTERANIMATION",
                                     "PRELOADEDANIMATIONS",
                                     "ACTIONS",
                                     "CONDITION",
                                     "CONDITIONS",
                                     "VALUE",
                                     "VALUES",
                                     "SCENES",
                                     "CHARACTERS",
                                     "OBJECTANIMATION",
                                     "SCENE",
                                     "CHARACTER",
                                     "CHARACTERTOOBJECT",
                                     "CHARACTERTOSCENE",
                                     "CHARACTERTOSCENEOBJECT",
                                     "ITEM",
                                     "ACTION",
                                     "ANIMATION",
                                     "OUTFIT",
                                     "CACHE",
                                     "LOG",
                                     "TRACE",
                                     "CONSOLEALPHA",
                                     "CONSOLEFONT",
                                     "CONSOLEBGCOLOR",
                                     "CONSOLEBGALPHA",
                                     "CONSOLECOMMANDBGCOLOR",
                                     "CONSOLECOMMANDBGALPHA",
                                     "CONSOLETEXTWRAP",
                                     "TEXTURES",
                                     "ANIMATIONDETAILS",
                                     "SOUNDS"};
// Includes the unused slot 0. KeywordName rejects numbers outside 1 to kKeywordCount - 1.
constexpr int kKeywordCount = static_cast<int>(sizeof kKeywordNames / sizeof kKeywordNames[0]);

// Each verb and keyword pair the parser accepts, with its slots in order; both lookups scan it
// linearly. FindKeyword reads kKeywordNames[form.keyword], so each keyword number must be its
// position there. EXEC and HELP have no entries, because ParseCommand handles them without a
// keyword.
const std::vector<TForm>& Forms() {
  static const std::vector<TForm> forms = {
      {C::eChange, C::eKeyCharacter, {kArgument0}},
      {C::eChange, C::eKeyScene, {kArgument0, kArgument1}},
      {C::eSet, C::eKeyCondition, {kArgument0, kSwitchWord}},
      {C::eSet, C::eKeyValue, {kArgument0, kValueWord}},
      {C::eSet, C::eKeyCharacterToObject, {kArgument0, kArgument1}},
      {C::eSet, C::eKeyCharacterToScene, {kArgument0, kArgument1}},
      {C::eSet, C::eKeyCharacterToSceneObject, {kArgument0, kArgument1, kArgument2}},
      {C::eSet, C::eKeyOutfit, {kArgument0, kArgument1}},
      {C::eSet, C::eKeyTrace, {kTraceWord, kSwitchWord}},
      {C::eSet, C::eKeyConsoleAlpha, {kValueWord}},
      {C::eSet, C::eKeyConsoleFont, {kValueWord}},
      {C::eSet, C::eKeyConsoleBgColor, {kValueWord}},
      {C::eSet, C::eKeyConsoleBgAlpha, {kValueWord}},
      {C::eSet, C::eKeyConsoleCommandBgColor, {kValueWord}},
      {C::eSet, C::eKeyConsoleCommandBgAlpha, {kValueWord}},
      {C::eSet, C::eKeyConsoleTextWrap, {kSwitchWord}},
      {C::ePrint, C::eKeyAnimations, {}},
      {C::ePrint, C::eKeyPreloadedAnimations, {}},
      {C::ePrint, C::eKeyActions, {}},
      {C::ePrint, C::eKeyCache, {}},
      {C::ePrint, C::eKeyLog, {}},
      {C::ePrint, C::eKeyTextures, {}},
      {C::ePrint, C::eKeySounds, {}},
      {C::ePrint, C::eKeyConditions, {}},
      {C::ePrint, C::eKeyValues, {}},
      {C::ePrint, C::eKeyScenes, {}},
      {C::ePrint, C::eKeyCharacters, {}},
      {C::eShow, C::eKeyObjectAnimation, {kArgument0, kArgument1}},
      {C::eShow, C::eKeyCharacterAnimation, {kArgument0, kArgument1}},
      {C::eShow, C::eKeyScene, {kArgument0}},
      {C::eShow, C::eKeyCharacter, {kArgument0}},
      {C::eShow, C::eKeyTextures, {kSwitchWord}},
      {C::eShow, C::eKeyAnimationDetails, {kSwitchWord}},
      {C::eClear, C::eKeyLog, {}},
      {C::eClear, C::eKeyTrace, {kTraceWord}},
      {C::eAdd, C::eKeyItem, {kArgument0}},
      {C::eRemove, C::eKeyItem, {kArgument0}},
      {C::eRemove, C::eKeyAction, {kArgument0}},
      {C::eRemove, C::eKeyAnimation, {kArgument0}},
  };
  return forms;
}

}  // namespace

// Different lengths fail at once, so scene matches SCENE but not SCENES.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

int FindVerb(const std::string& word) {
  for (int i = 0; i < static_cast<int>(sizeof kVerbNames / sizeof kVerbNames[0]); ++i)
    if (EqualsIgnoringCase(word, kVerbNames[i])) return C::eChange + i;
  return C::eInvalid;
}

// A name matches only under a form of this verb: SCENE gives eKeyScene after SHOW, but nothing
// after PRINT, which takes SCENES.
int FindKeyword(int verb, const std::string& word) {
  for (const TForm& form : Forms())
    if (form.verb == verb && EqualsIgnoringCase(word, kKeywordNames[form.keyword])) return form.keyword;
  return C::eNoKeyword;
}

// Returns a pointer into the static table, which stays valid for the rest of the run.
const TForm* FindForm(int verb, int keyword) {
  for (const TForm& form : Forms())
    if (form.verb == verb && form.keyword == keyword) return &form;
  return nullptr;
}

// The result is TConsole::eTrue plus the position, so TRUE, FALSE, ON and OFF must be numbered
// consecutively in that order.
int FindSwitch(const std::string& word) {
  const char* const names[] = {"TRUE", "FALSE", "ON", "OFF"};
  for (int i = 0; i < 4; ++i)
    if (EqualsIgnoringCase(word, names[i])) return C::eTrue + i;
  return C::eNoSwitch;
}

// Like FindSwitch, this relies on ALL, PICTURE, ANIMATION and ACTION following TConsole::eTraceAll
// in order.
int FindTraceKind(const std::string& word) {
  const char* const names[] = {"ALL", "PICTURE", "ANIMATION", "ACTION"};
  for (int i = 0; i < 4; ++i)
    if (EqualsIgnoringCase(word, names[i])) return C::eTraceAll + i;
  return C::eNoTrace;
}

// These lists are kept separately from Forms, so a new form is offered in the list only once its
// name is added here too. The statics keep the returned references valid.
const std::vector<std::string>& KeywordNames(int verb) {
  static const std::vector<std::string> none;
  static const std::vector<std::string> change = {"CHARACTER", "SCENE"};
  static const std::vector<std::string> set = {
      "CHARACTERTOOBJECT", "CHARACTERTOSCENE",      "CHARACTERTOSCENEOBJECT", "CONDITION",   "CONSOLEALPHA",
      "CONSOLEBGCOLOR",    "CONSOLEBGALPHA",        "CONSOLECOMMANDBGCOLOR",  "CONSOLECOMMANDBGALPHA",
      "CONSOLEFONT",       "CONSOLETEXTWRAP",       "OUTFIT",                 "TRACE",       "VALUE"};
  static const std::vector<std::string> print = {"ANIMATIONS", "ACTIONS", "CACHE",  "CHARACTERS",
                                                 "CONDITIONS", "LOG",     "PRELOADEDANIMATIONS",
                                                 "SCENES",     "SOUNDS",  "TEXTURES", "VALUES"};
  static const std::vector<std::string> clear = {"LOG", "TRACE"};
  static const std::vector<std::string> add = {"ITEM"};
  static const std::vector<std::string> remove = {"ACTION", "ANIMATION", "ITEM"};
  switch (verb) {
    case C::eChange: return change;
    case C::eSet: return set;
    case C::ePrint: return print;
    case C::eClear: return clear;
    case C::eAdd: return add;
    case C::eRemove: return remove;
    default: return none;  // SHOW depends on the show mode: the completion builds it
  }
}

// Slot 0 and out-of-range numbers give an empty name.
const char* KeywordName(int keyword) { return keyword > 0 && keyword < kKeywordCount ? kKeywordNames[keyword] : ""; }

}  // namespace consolelanguage
