// Texts: the current text and speech languages, the accessor TTText that
// picks a text's entry for a language, value tags and the display names of
// text objects. Showing a text part by part is TSText (sText.h).
#pragma once

#include <filesystem>
#include <string>

#include "baselib/textentry.h"
#include "kstables/kesObjRef.h"

class TKestrovane;
class TKestrovaneObject;

// Process-wide language ids (objects of Languages), -1 at start. A speech
// language of -1 follows the text language.
void SetTextLanguage(const TObjectHandle& language);
void SetSpeechLanguage(const TObjectHandle& language);
// The speech language back to -1, as at start: a game that names none.
void ClearSpeechLanguage();
int GetTextLanguageId();
int GetSpeechLanguageId();

// Display-name settings: object ids in front (on at start) and the label of
// comment-set entries ("CommentSetEntry" at start).
void SetShowTextIds(bool show);
void SetCommentSetEntryLabel(const std::string& label);

class TTText : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;

  // Entry for the text language; a shared empty entry when there is none.
  const TTextEntry& FindTextEntry() const;
  const TTextEntry& FindTextEntryFor(int languageId) const;
  // Appends an empty entry for the language to the stored list when there
  // is none (no notification, the project stays unmodified).
  TTextEntry& GetOrAddTextEntry(int languageId);
  // The text in the text language; the speech file in the speech language
  // (or the text language when that is -1).
  void GetTextAndSpeech(std::string& text, std::filesystem::path& speech) const;
  std::string GetText() const;
};

// Replaces the value tags "<v=NAME>", "<vi=NAME>" (integer) and "<vs=NAME>"
// (string) by the values of the named Values objects, "'?'" for an unknown
// name. A string value's own tags are expanded in turn, up to a bound that
// stops a value referring to itself (with a warning). False on a malformed
// tag, also one inside a value; the replacements made before it stay.
bool ReplaceValueTags(std::string& text, TKestrovane& project);

// The name under which tools list a text, built from its owners' names.
std::string GetTextDisplayName(TKestrovaneObject* text);

// The first count characters (code points) of a UTF-8 text, and its length in
// characters.
std::string Utf8Prefix(const std::string& text, size_t count);
size_t Utf8Length(const std::string& text);
// A text longer than maxLength characters cut to its first keptLength
// characters and "..."; a shorter one as it is. Lists show long texts so.
std::string ShortenText(const std::string& text, size_t maxLength, size_t keptLength);
