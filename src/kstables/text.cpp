// Schema of the Texts table: one multilingual text with an entry (text,
// speech file, language) per language.
#include "kstables/text.h"

#include <cstdio>
#include <vector>

#include "baselib/log.h"
#include "baselib/utf8string.h"
#include "datastruct/kestrovane.h"
#include "datastruct/parentWalk.h"
#include "datastruct/valuelists.h"
#include "kstables/isInTable.h"
#include "kstables/schemas.h"

// Describes the Texts schema and gives texts their language-dependent reading, value-tag expansion
// and list names. Process-wide settings, held in one struct built on first use, decide which
// language entry TTText reads, whether ids prefix display names and how comment-set entries are
// labelled; the setters may change them at any time and later reads see the change. TTText scans
// the text's stored entry list for a language id and falls back to a shared empty entry.
// ReplaceValueTags expands tags recursively through the Values table within a depth and
// replacement budget, and GetTextDisplayName builds a name from up to four owners up the parent
// chain.
TTypeGroup& GetTextTypeGroup() {
  static TTypeGroup group(xmlname::Text, eTexts, eProject, -1, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kTextFields[] = {
    Field(xmlname::TextAll, eKindLinks, 23, 167),
    Field(xmlname::TextTextLanguages, eKindVText, 167, -1),
};

}  // namespace

void BuildTextTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetTextTypeGroup(), requestedVersion, currentVersion, kTextFields,
                 {nullptr, nullptr, GetTextDisplayName});
}

namespace {

// Exactly one instance exists (see Settings). A language of -1 means none was chosen;
// FindTextEntry then looks up language id -1.
struct TTextSettings {
  int textLanguage = -1;
  int speechLanguage = -1;
  bool showIds = true;
  std::string commentSetEntryLabel = "CommentSetEntry";
};

// Built on the first call and shared by every function here, so a setter's change holds for all
// later lookups.
TTextSettings& Settings() {
  static TTextSettings settings;
  return settings;
}

// Handed out where no entry matches; callers never write to it.
TTextEntry& EmptyEntry() {
  static TTextEntry empty;
  // Reset on every call, so anything a caller wrote through a reference handed out earlier is gone
  // before the next caller gets it.
  empty = TTextEntry();
  return empty;
}

bool IsLanguage(const TObjectHandle& language) {
  return IsInTable(language, eLanguages);
}

const TVText* StoredEntries(const TObjectHandle& text) {
  const TVText* entries = nullptr;
  // An object outside Texts has no entry list, and callers then fall back to the empty entry.
  if (!IsInTable(text, eTexts)) return nullptr;
  text.GetVTextRef(xmlname::TextTextLanguages, &entries);
  return entries;
}

}  // namespace

void SetTextLanguage(const TObjectHandle& language) {
  // A handle outside Languages is ignored and the previous setting stays.
  if (IsLanguage(language)) Settings().textLanguage = language.GetObjectId().GetObjectId();
}

void SetSpeechLanguage(const TObjectHandle& language) {
  if (IsLanguage(language)) Settings().speechLanguage = language.GetObjectId().GetObjectId();
}

void ClearSpeechLanguage() { Settings().speechLanguage = -1; }

int GetTextLanguageId() { return Settings().textLanguage; }
int GetSpeechLanguageId() { return Settings().speechLanguage; }
void SetShowTextIds(bool show) { Settings().showIds = show; }
void SetCommentSetEntryLabel(const std::string& label) { Settings().commentSetEntryLabel = label; }

const TTextEntry& TTText::FindTextEntry() const { return FindTextEntryFor(Settings().textLanguage); }

// The first entry with a matching language wins; a later entry for the same language is never
// reached.
const TTextEntry& TTText::FindTextEntryFor(int languageId) const {
  if (const TVText* entries = StoredEntries(handle_))
    for (const TTextEntry& entry : *entries)
      if (entry.language == languageId) return entry;
  return EmptyEntry();
}

TTextEntry& TTText::GetOrAddTextEntry(int languageId) {
  // Objects outside Texts get the empty entry, and nothing is stored.
  if (!StoredEntries(handle_)) return EmptyEntry();
  // The stored list itself: adding an entry here is not a value change.
  auto* entries = static_cast<TVText*>(handle_.Get()->GetValuePtr(xmlname::TextTextLanguages, eKindVText));
  if (!entries) return EmptyEntry();
  for (TTextEntry& entry : *entries)
    if (entry.language == languageId) return entry;
  // The new entry is empty apart from its language, e.g. language 5 with no text and no speech
  // path.
  TTextEntry& added = entries->emplace_back();
  added.language = languageId;
  return added;
}

void TTText::GetTextAndSpeech(std::string& text, std::filesystem::path& speech) const {
  const TTextEntry& entry = FindTextEntry();
  text = entry.text.ToWx();
  const int speechLanguage = Settings().speechLanguage;
  // With no speech language, the spoken entry is the text entry itself, so text and speech come
  // from one language.
  const TTextEntry& spoken = speechLanguage == -1 ? entry : FindTextEntryFor(speechLanguage);
  // Speech files named on Windows separate their directories with backslashes.
  speech = spoken.path.HasText() ? std::filesystem::path(Utf8ToWxPath(spoken.path, 1)) : std::filesystem::path();
}

std::string TTText::GetText() const { return FindTextEntry().text.ToWx(); }

size_t Utf8Length(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::string Utf8Prefix(const std::string& text, size_t count) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Cuts at the lead byte of character number count, so no character is split: for "aéb" and 2
      // it stops at byte 3 and returns "aé". A count of 0 gives "", and a count at or past the
      // length returns the whole text.
      if (characters == count) return text.substr(0, i);
      ++characters;
    }
  }
  return text;
}

std::string ShortenText(const std::string& text, size_t maxLength, size_t keptLength) {
  // ShortenText(text, 13, 10) turns a 14-character text into its first 10 characters plus "...",
  // 13 in all; a 13-character text stays whole.
  return Utf8Length(text) > maxLength ? Utf8Prefix(text, keptLength) + "..." : text;
}

namespace {

// A value's string may hold value tags in turn. One that refers to itself,
// directly or through others, would never end, and values whose tags name
// others several times multiply: the expansion stops at this depth and
// after this many replacements, leaving the rest as it stands.
constexpr int kMaxValueTagDepth = 16;
constexpr int kMaxValueTagReplacements = 4096;

struct TTagExpansion {
  TKestrovane& project;
  // Shared by every nesting level, so the budget counts the replacements in the whole text, not
  // per value.
  int replacementsLeft = kMaxValueTagReplacements;
  bool stopped = false;
};

bool ExpandValueTags(std::string& text, TTagExpansion& expansion, int depth) {
  size_t from = 0;
  for (;;) {
    const size_t open = text.find("<v", from);
    if (open == std::string::npos) return true;
    const size_t close = text.find('>', open + 2);
    // A "<v" with no later ">" ends the scan as malformed; the tags before it are already
    // replaced.
    if (close == std::string::npos) return false;
    bool isString = false;
    size_t nameStart = open + 3;
    if (text[open + 2] != '=') {
      // A tag with a kind needs at least six bytes, as in "<vi=x>"; this also keeps text[open + 3]
      // inside the string.
      if (text.size() - open < 6) return false;
      const char kind = text[open + 2];
      if ((kind != 'i' && kind != 's') || text[open + 3] != '=') return false;
      isString = kind == 's';
      nameStart = open + 4;
    }
    if (close < nameStart) return false;
    // Once the budget is spent, the rest stays as it is and true is returned. Each enclosing level
    // then stops at its next tag the same way.
    if (expansion.replacementsLeft-- <= 0) {
      expansion.stopped = true;
      return true;
    }
    TObjectHandle value;
    std::string replacement = "'?'";
    bool expanded = true;
    if (expansion.project.FindObjectByName(text.substr(nameStart, close - nameStart), eValues, &value)) {
      if (isString) {
        replacement = value.GetString(xmlname::ValueString);
        // At depth 15 the value is inserted as it stands; only a value that still holds a tag sets
        // the warning flag.
        if (depth + 1 < kMaxValueTagDepth)
          expanded = ExpandValueTags(replacement, expansion, depth + 1);
        else if (replacement.find("<v") != std::string::npos)
          expansion.stopped = true;
      } else {
        char number[16];
        // 16 bytes hold any int with its sign, e.g. "-2147483648" needs 12 with the terminator.
        std::snprintf(number, sizeof number, "%d", value.GetInt(xmlname::ValueInt));
        replacement = number;
      }
    }
    text.replace(open, close + 1 - open, replacement);
    // The inserted value is expanded already; the search goes on after it.
    if (!expanded) return false;
    // E.g. in "a<v=x>b" with x holding 7, the tag at 1 becomes "7" and the search resumes at 2, on
    // "b".
    from = open + replacement.size();
  }
}

}  // namespace

bool ReplaceValueTags(std::string& text, TKestrovane& project) {
  // Kept only so the warning can quote the text as it was before any replacement.
  const std::string original = text;
  TTagExpansion expansion{project};
  const bool wellFormed = ExpandValueTags(text, expansion, 0);
  if (expansion.stopped)
    LOG_WARN("The value tags of the text '%s' nest more than %d levels deep or make more than %d replacements; a "
             "value that refers to itself is shown unexpanded.",
             original.c_str(), kMaxValueTagDepth, kMaxValueTagReplacements);
  return wellFormed;
}

namespace {

// -2 for a null handle matches no table and not the game's -1, so every table test below fails for
// a missing owner.
int TableOf(const TObjectHandle& object) { return object.IsNull() ? -2 : object.GetObjectId().GetTableId(); }
std::string NameOf(const TObjectHandle& object) { return object.GetName().ToWx(); }

// The character that holds the part's dialog, and the outermost dialog on
// the way: a choice's next dialog hangs under the part, as deep as the
// dialog goes.
std::string DialogPartTextName(const TObjectHandle& text, const TObjectHandle& part) {
  std::string dialogName;
  TObjectHandle character;
  TParentWalk walk(part);
  do {
    const TObjectHandle& step = walk.Current();
    if (TableOf(step) == eCharacters) {
      character = step;
      break;
    }
    // Overwritten at each dialog on the way up, so the name kept is the dialog nearest the
    // character.
    if (TableOf(step) == eDialogs) dialogName = NameOf(step);
  } while (walk.Up());
  std::string name;
  // With no character above the part, only the shortened text is shown.
  if (!character.IsEmpty()) name = NameOf(character) + ": " + dialogName + ": ";
  name += ShortenText(TTText(text).GetText(), 13, 10);
  return name;
}

std::string OwnerNames(const TObjectHandle& text) {
  const TObjectHandle p = text.GetParent();
  const TObjectHandle g = p.GetParent();
  const TObjectHandle h = g.GetParent();
  // The checks run in this order. A text two levels under a comment set is named by the set, the
  // label, its first 10 characters and its own name, e.g. "Set: CommentSetEntry: Hello worl...:
  // T1".
  if (TableOf(g) == eCommentSets)
    return NameOf(g) + ": " + Settings().commentSetEntryLabel + ": " + Utf8Prefix(TTText(text).GetText(), 10) +
           "...: " + NameOf(text);
  if (TableOf(h) == eCharacters) return NameOf(h) + ": " + NameOf(g) + ": " + NameOf(text);
  if (TableOf(p) == eDialogParts) return DialogPartTextName(text, p);
  if (TableOf(h) == eObjects) {
    const TObjectHandle i = h.GetParent();
    if (TableOf(i) == eScenes) return NameOf(i) + ": " + NameOf(h) + ": " + NameOf(g);
    return NameOf(h) + ": " + NameOf(g);
  }
  if (TableOf(p) == eObjects) {
    TKestrovane* project = text.GetOwner();
    // A parent in Objects names the text alone only when the game object lists it among its items;
    // otherwise the fallback below applies.
    if (project && project->GetGameObject().IsLinkedTo(xmlname::GameItems, p)) return NameOf(p);
  }
  return NameOf(g) + ": " + NameOf(p);
}

}  // namespace

std::string GetTextDisplayName(TKestrovaneObject* object) {
  TObjectHandle text(object);
  if (text.IsNull()) return std::string();
  std::string name = OwnerNames(text);
  if (!Settings().showIds) return name;
  char prefix[32];
  // E.g. id 42 puts "Id: 42 - " before the name.
  std::snprintf(prefix, sizeof prefix, "Id: %d - ", text.GetObjectId().GetObjectId());
  return prefix + name;
}
