// Dialog parts: numbered texts through nested dialogs and availability after
// a project read.
#include "kstables/dialogPart.h"

#include <gtest/gtest.h>

#include <string>

#include "kstables/textfixture.h"

namespace {

using namespace xmlname;

// The fixture mixes in TTextProject, which supplies the project and the language whose text
// entries the parts get.
class DialogParts : public ::testing::Test, public TTextProject {
 protected:
  // The text is written only when it is non-empty, so an empty string leaves the part's text entry
  // unwritten.
  TObjectHandle NewPart(const TObjectHandle& dialog, const std::string& text) {
    TObjectHandle part = project.CreateObject(eDialogParts, dialog, DialogDialogParts);
    if (!text.empty()) TTText(part.GetLink(DialogPartText)).GetOrAddTextEntry(LanguageId()).text = TUtf8String(text);
    return part;
  }
  // Every dialog in these tests hangs from this character.
  TObjectHandle character = project.CreateObject(eCharacters, project.GetGameObject(), GameCharacterLinks);
};

// The chain is a's second part leading to b, b's first part leading to c, and the part being the
// third in c. The number reads outward-in as 2.1.3, while a2 alone gives "2.".
TEST_F(DialogParts, NumbersCountFromTheOutermostDialogInwards) {
  TObjectHandle a = project.CreateObject(eDialogs, character, CharacterDialogs);
  NewPart(a, "a1");
  TObjectHandle a2 = NewPart(a, "a2");
  TObjectHandle b = project.CreateObject(eDialogs, a2, DialogPartNextDialog);
  TObjectHandle b1 = NewPart(b, "b1");
  TObjectHandle c = project.CreateObject(eDialogs, b1, DialogPartNextDialog);
  NewPart(c, "c1");
  NewPart(c, "c2");
  TObjectHandle c3 = NewPart(c, "Where is the key?");
  EXPECT_EQ(TTDialogPart(c3).GetNumberedText(), "2.1.3. Where is the key?");
  EXPECT_EQ(TTDialogPart(a2).GetNumberedText(), "2. a2");
}

TEST_F(DialogParts, LongTextsAreCutAtEightyCharacters) {
  TObjectHandle dialog = project.CreateObject(eDialogs, character, CharacterDialogs);
  // With 81 characters, the cut keeps 77 and adds "...", so 80 are shown. Forty "a" and 41 "ä"
  // also make 81 characters, and the first 77 of them are 40 + 37*2 bytes.
  const std::string eighty(80, 'x');
  // Characters, not bytes, are counted: "ä" is two bytes.
  const std::string umlauts = std::string(40, 'a') + [] {
    std::string s;
    for (int i = 0; i < 41; ++i) s += "\xC3\xA4";
    return s;
  }();
  struct TRow {
    std::string text;
    std::string expected;
  };
  const TRow rows[] = {
      {eighty, "1. " + eighty},
      {eighty + "y", "2. " + std::string(77, 'x') + "..."},
      {umlauts, "3. " + umlauts.substr(0, 40 + 37 * 2) + "..."},
      {"", "4. "},
  };
  for (const TRow& row : rows) EXPECT_EQ(TTDialogPart(NewPart(dialog, row.text)).GetNumberedText(), row.expected);
  // A dialog part made with no object gives a single space.
  EXPECT_EQ(TTDialogPart().GetNumberedText(), " ");
}

TEST_F(DialogParts, ParentsGoingRoundInACircleEndTheNumbering) {
  TObjectHandle dialog = project.CreateObject(eDialogs, character, CharacterDialogs);
  NewPart(dialog, "first");
  TObjectHandle part = NewPart(dialog, "second");
  // As a damaged file could have it: the dialog's parent is its own part.
  dialog.Get()->SetParentFacts(part.GetObjectId(), DialogPartNextDialog);
  // The loop of parents stops the numbering, so only the part's own position is shown.
  EXPECT_EQ(TTDialogPart(part).GetNumberedText(), "2. second");
}

TEST_F(DialogParts, AProjectReadOffersEveryPart) {
  TObjectHandle dialog = project.CreateObject(eDialogs, character, CharacterDialogs);
  TObjectHandle part = NewPart(dialog, "");
  EXPECT_FALSE(part.GetBool(DialogPartAvailable));
  // A new part starts unavailable. Running its table group's check callback, as a project read
  // does, marks it available.
  project.GetTypeGroup(eDialogParts, nullptr)->RunCheckCallback(part.Get());
  EXPECT_TRUE(part.GetBool(DialogPartAvailable));
}

}  // namespace
