// Schema of the ActiveTexts table: the savegame state of a text being shown,
// created as the active object of a Texts object.
#include "datastruct/objecthandle.h"
#include "kstables/schemas.h"

// Same pattern as the other tables: a function-local static built once per process and filled in
// place by BuildActiveTextTypeGroup.
TTypeGroup& GetActiveTextTypeGroup() {
  static TTypeGroup group(xmlname::ActiveText, eActiveTexts, eSavegame, -1, -1, -1, -1);
  return group;
}

namespace {

// TextSavedObject, TextFont, TextSpeaker and TextOwner link to other objects. The remaining
// entries hold the remaining and current strings, position, wait timing and flags.
constexpr TFieldSpec kActiveTextFields[] = {
    StateField(xmlname::TextSavedObject, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::TextRemainingText, eKindString, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::TextCurrentText, eKindString, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::TextPosition, eKindPoint, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::TextTimeToWait, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::TextTimeElapsed, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::TextFont, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::TextBackground, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::TextSpeaker, eKindLink, eSavegame, -1, -1, -1, 124),
    StateField(xmlname::TextActive, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::TextWaitForAudio, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::TextOwner, eKindLink, eSavegame, -1, -1, 125, -1),
    StateField(xmlname::TextAlignment, eKindInt, eSavegame, -1, -1, 155, -1),
};

// TextActive is the only default. The temporary handle exists just for this single write.
void InitActiveTextDefaults(TKestrovaneObject* object) {
  TObjectHandle(object).SetBool(xmlname::TextActive, false, kWriteOnChange);
}

}  // namespace

// Only the first init callback is given, so nothing beyond TextActive is defaulted for new active
// texts.
void BuildActiveTextTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetActiveTextTypeGroup(), requestedVersion, currentVersion, kActiveTextFields,
                 {InitActiveTextDefaults, nullptr, nullptr});
}
