// Texts: value tags, entries per language, speech language and display
// names.
#include "kstables/text.h"

#include <gtest/gtest.h>

#include "kstables/textfixture.h"
#include "testsupport/cpu_time.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// Fixture that joins gtest with TTextProject, so each test has a new game whose first language is
// the text language, and can call NewText, NewValue and NewLanguage directly.
class Texts : public ::testing::Test, public TTextProject {};

// A string value's own tags are expanded in turn; a value that refers to
// itself, directly or through others, or whose tags multiply, stops at a
// bound with a warning instead of hanging.
TEST_F(Texts, ValueTagsAreExpandedInTurnUpToABound) {
  // Coins holds int 12 and string "twelve". The cases show that <v=> and <vi=> give the int and
  // <vs=> gives the string.
  NewValue("Coins", 12, "twelve");
  // Purse refers to Coins and Nested refers to Purse, so <vs=Nested> expands through two levels to
  // "[12 coins]".
  NewValue("Purse", 0, "<vi=Coins> coins");
  NewValue("Nested", 0, "[<vs=Purse>]");
  // Loop refers to itself and Ping and Pong refer to each other. Fan holds eight self-references,
  // so each level of expansion multiplies the tags.
  NewValue("Loop", 0, "x<vs=Loop>");
  NewValue("Ping", 0, "<vs=Pong>");
  NewValue("Pong", 0, "<vs=Ping>");
  NewValue("Fan", 0, "<vs=Fan><vs=Fan><vs=Fan><vs=Fan><vs=Fan><vs=Fan><vs=Fan><vs=Fan>");
  // Bad's string holds a tag with an unknown letter. Empty has int -3 and an empty string.
  NewValue("Bad", 0, "<vq=Coins>");
  NewValue("Empty", -3, "");
  struct TCase {
    const char* text;
    bool ok;
    // ok is what ReplaceValueTags must return, and warns is whether the nesting warning must be
    // logged.
    const char* result;  // null: not compared
    bool warns;
  };
  // Worked bound: each level turns <vs=Loop> into "x<vs=Loop>", so after sixteen levels sixteen
  // x's stand before a tag left as it is. For Ping, the even number of levels comes back to
  // "<vs=Ping>". On a malformed tag the call returns false. Tags before that tag are already
  // replaced ("12 <vx=Coins>"), and everything after it is left as written ("a <vq=Coins>
  // <v=Coins>").
  const TCase cases[] = {
      {"no tags", true, "no tags", false},
      {"<v=Coins>", true, "12", false},
      {"<vi=Coins> and <vs=Coins>", true, "12 and twelve", false},
      {"<v=Nobody>", true, "'?'", false},
      {"<vi=Empty>|<vs=Empty>|", true, "-3||", false},
      {"<vs=Purse>!", true, "12 coins!", false},
      {"<vs=Nested> <vs=Nested>", true, "[12 coins] [12 coins]", false},
      {"<vs=Loop>", true, "xxxxxxxxxxxxxxxx<vs=Loop>", true},
      {"<vs=Ping>", true, "<vs=Ping>", true},
      {"<vs=Fan>", true, nullptr, true},
      {"a <vs=Bad> <v=Coins>", false, "a <vq=Coins> <v=Coins>", false},
      {"<v=Coins> <vx=Coins>", false, "12 <vx=Coins>", false},
      {"<v=Coins", false, "<v=Coins", false},
      {"<vi>", false, "<vi>", false},
      {"a <vi=>", false, "a <vi=>", false},
      {"<vs=", false, "<vs=", false},
  };
  for (const TCase& row : cases) {
    // A new capture for each row, so the warning checked below belongs to that row alone.
    TLogCapture log;
    std::string text = row.text;
    const double start = ProcessCpuSeconds();
    EXPECT_EQ(ReplaceValueTags(text, project), row.ok) << row.text;
    // The one-second CPU bound makes a row that expands for too long fail instead of running on.
    // This matters above all for Fan, whose result is not compared.
    EXPECT_LT(ProcessCpuSeconds() - start, 1.0) << row.text;
    if (row.result) {
      EXPECT_EQ(text, row.result) << row.text;
    }
    // The warning must appear exactly on the rows marked warns. Malformed tags must not log it.
    EXPECT_EQ(log.HasWarning("nest more than 16 levels deep"), row.warns) << row.text;
  }
}

TEST_F(Texts, EntriesAreFoundForTheTextAndSpeechLanguages) {
  TObjectHandle german = NewLanguage();
  const int de = german.GetObjectId().GetObjectId();
  // One text with an English entry in the fixture's language and a German entry whose speech path
  // uses a backslash.
  TObjectHandle text = NewText(std::vector<TTextEntry>{
      {TUtf8String("Hello"), TUtf8String("en.ogg"), LanguageId()},
      {TUtf8String("Hallo"), TUtf8String("speech\\de.ogg"), de},
  });
  TTText accessor(text);
  std::string shown;
  std::filesystem::path speech;
  // Shown text and speech both come from the English entry while the speech language still points
  // at the fixture's language.
  accessor.GetTextAndSpeech(shown, speech);
  EXPECT_EQ(shown, "Hello");
  EXPECT_EQ(speech, std::filesystem::path("en.ogg"));

  // Changing the speech language changes only the speech path. The shown text stays English until
  // the text language changes.
  SetSpeechLanguage(german);
  accessor.GetTextAndSpeech(shown, speech);
  EXPECT_EQ(shown, "Hello");
  // A speech path with backslashes comes out with slashes.
  EXPECT_EQ(speech, std::filesystem::path("speech/de.ogg"));
  EXPECT_EQ(GetSpeechLanguageId(), de);

  SetTextLanguage(german);
  EXPECT_EQ(accessor.GetText(), "Hallo");
  // Only Languages objects are languages.
  SetTextLanguage(text);
  // SetTextLanguage was given a text object, so the German id chosen before stays in place.
  EXPECT_EQ(GetTextLanguageId(), de);
  SetTextLanguage(language);
  // A text with only a German entry shows "" in English, with no fallback to another language's
  // entry.
  EXPECT_EQ(TTText(NewText(std::vector<TTextEntry>{{TUtf8String("x"), TUtf8String(), de}})).GetText(), "");
  EXPECT_EQ(TTText().GetText(), "");
  // A default TTText finds no entry, and language -1 marks the empty result.
  EXPECT_EQ(TTText().FindTextEntry().language, -1);
}

TEST_F(Texts, MissingEntriesAreAddedWithoutMarkingTheProject) {
  TObjectHandle text = NewText("Hello");
  // The flag is cleared first, so the check below sees only what GetOrAddTextEntry does.
  project.SetModified(false);
  TTextEntry& added = TTText(text).GetOrAddTextEntry(7);
  added.text = TUtf8String("Seven");
  EXPECT_FALSE(project.IsModified());
  EXPECT_EQ(TTText(text).FindTextEntryFor(7).text.ToWx(), "Seven");
  // The returned reference is the stored entry itself: both calls give the same address, so
  // writing through it changes the text.
  EXPECT_EQ(&TTText(text).GetOrAddTextEntry(7), &TTText(text).FindTextEntryFor(7));
  const TVText* entries = nullptr;
  text.GetVTextRef(TextTextLanguages, &entries);
  ASSERT_NE(entries, nullptr);
  // Only one entry was added, next to the original "Hello" one, and the second GetOrAddTextEntry
  // call added none.
  EXPECT_EQ(entries->size(), 2u);
}

TEST_F(Texts, DisplayNamesFollowTheOwners) {
  TObjectHandle game = project.GetGameObject();
  TObjectHandle scene = project.CreateObject(eScenes, game, GameSceneLinks);
  scene.SetName(TUtf8String("Hall"));
  TObjectHandle object = project.CreateObject(eObjects, scene, SceneObjects);
  object.SetName(TUtf8String("Door"));
  TObjectHandle nameText = object.GetLink(ObjectName);
  nameText.SetName(TUtf8String("DoorName"));
  const int id = nameText.GetObjectId().GetObjectId();
  // With ids shown, the name is the text's id followed by its owners, "Hall: Door". The text's own
  // name DoorName is not used.
  EXPECT_EQ(nameText.GetDisplayName(), "Id: " + std::to_string(id) + " - Hall: Door");

  TObjectHandle item = project.CreateObject(eObjects, game, GameItems);
  item.SetName(TUtf8String("Key"));
  SetShowTextIds(false);
  // Without ids, an item placed directly under the game has no scene, so only the item's name is
  // left.
  EXPECT_EQ(item.GetLink(ObjectName).GetDisplayName(), "Key");

  // An action part's text inside an object's action: object, action, part.
  TObjectHandle action = project.CreateObject(eActions, object, ObjectActions);
  action.SetName(TUtf8String("Open"));
  TObjectHandle part = project.CreateObject(eActionParts, action, ActionActionParts);
  TObjectHandle line = project.CreateObject(eTexts, part, ActionPartLink);
  // The part adds no name of its own here, so the owners end at the action.
  EXPECT_EQ(line.GetDisplayName(), "Hall: Door: Open");
  // Set back to true so that the test leaves ids shown.
  SetShowTextIds(true);
  EXPECT_EQ(GetTextDisplayName(nullptr), "");
}

// A dialog's choices nest as deep as its author made them: the text of a
// part far down still names the character and the dialog it starts in.
TEST_F(Texts, ADialogTextNamesItsCharacterHoweverDeepItsPartNests) {
  SetShowTextIds(false);
  TObjectHandle character = project.CreateObject(eCharacters, project.GetGameObject(), GameCharacterLinks);
  character.SetName(TUtf8String("Ann"));
  TObjectHandle dialog = project.CreateObject(eDialogs, character, CharacterDialogs);
  dialog.SetName(TUtf8String("Greeting"));
  TObjectHandle part;
  // Builds a chain of 200 dialog parts, each leading to a new answer dialog, so the last part is
  // far below the first dialog.
  for (int level = 0; level < 200; ++level) {
    part = project.CreateObject(eDialogParts, dialog, DialogDialogParts);
    dialog = project.CreateObject(eDialogs, part, DialogPartNextDialog);
    dialog.SetName(TUtf8String("Answer " + std::to_string(level)));
  }
  TObjectHandle line = project.CreateObject(eTexts, part, DialogPartText);
  // Only the character and the first dialog are named, followed by an empty segment. None of the
  // "Answer" dialogs appears.
  EXPECT_EQ(line.GetDisplayName(), "Ann: Greeting: ");
  SetShowTextIds(true);
}

TEST(Utf8Text, PrefixAndLengthCountCharacters) {
  // Lengths count characters, not bytes: the two-byte ä makes six bytes but five characters.
  EXPECT_EQ(Utf8Length("h\xC3\xA4llo"), 5u);
  // Two characters are "h" and the two bytes of ä. A count past the end returns the whole string.
  EXPECT_EQ(Utf8Prefix("h\xC3\xA4llo", 2), "h\xC3\xA4");
  EXPECT_EQ(Utf8Prefix("abc", 10), "abc");
}

TEST(Utf8Text, ShortenTextCutsOnlyPastTheLimitAndCountsCharacters) {
  struct TRow {
    const char* text;
    const char* shown;
  };
  const TRow rows[] = {
      {"abcde", "abcde"},    // at the limit: as it is
      {"abcdef", "abc..."},  // one past: cut
      // 5 characters in 10 bytes: at the limit.
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6x", "\xC3\xA4\xC3\xB6\xC3\xBC..."},
      {"", ""},
  };
  // A limit of five characters: five ASCII letters, or five two-byte letters in ten bytes, stay as
  // they are. A sixth character cuts the text, so "abcdef" becomes "abc...", and the UTF-8 row
  // keeps three whole letters. An empty text stays empty.
  for (const TRow& row : rows) EXPECT_EQ(ShortenText(row.text, 5, 3), row.shown) << row.text;
}

}  // namespace
