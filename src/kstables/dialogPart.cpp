// Schema of the DialogParts table (the choices of a dialog) and the numbered
// text of a part.
#include "kstables/dialogPart.h"

#include <algorithm>
#include <vector>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/parentWalk.h"
#include "kstables/schemas.h"
#include "kstables/text.h"

TTypeGroup& GetDialogPartTypeGroup() {
  static TTypeGroup group(xmlname::DialogPart, eDialogParts, eBoth, -1, -1, -1, -1);
  return group;
}

namespace {

using namespace xmlname;

// DialogPartConditionValue ends at version 100, the version where DialogPartConditionNegate
// starts.
constexpr TFieldSpec kDialogPartFields[] = {
    Field(DialogPartCondition, eKindLink, 1, -1),
    Field(DialogPartConditionValue, eKindBool, 10, 100),
    Field(DialogPartConditionNegate, eKindBool, 100, -1),
    Field(DialogPartText, eKindLink, 1, -1),
    LinkField(DialogPartAction, eKindLink, eActions, 1, -1),
    LinkField(DialogPartLinkedAction, eKindLink, eActions, 104, -1),
    Field(DialogPartAnswerText, eKindLink, 23, -1),
    Field(DialogPartReturn, eKindInt, 23, -1),
    Field(DialogPartRemove, eKindBool, 23, -1),
    LinkField(DialogPartNextDialog, eKindLink, eDialogs, 23, -1),
    Field(DialogPartAltText, eKindLink, 41, -1),
    Field(DialogPartUseAltText, eKindBool, 41, -1),
    StateField(DialogPartAvailable, eKindBool, eSavegame, -1, -1, 23, -1),
};

// A new part returns to its own dialog and gets separate Texts objects for its text, answer and
// alternative text; without an owning project only the return mode is set.
void InitDialogPartDefaults(TKestrovaneObject* object) {
  TObjectHandle part(object);
  part.SetInt(DialogPartReturn, eDialogReturnToSame, kWriteNotifyOnChange);
  if (TKestrovane* project = part.GetOwner())
    for (int field : {DialogPartText, DialogPartAnswerText, DialogPartAltText})
      project->CreateObject(eTexts, part, field);
}

// A part read from a project is offered; a savegame read later restores the
// real availability.
int InitDialogPartStateDefaults(TKestrovaneObject* object) {
  // Gives 1 only when the write changed the flag, so a part already marked available counts 0.
  return TObjectHandle(object).SetBool(DialogPartAvailable, true, kWriteOnChange) ? 1 : 0;
}

constexpr size_t kMaxShownLength = 80;
// 77 characters plus the three of "..." makes 80, the longest text shown.
constexpr size_t kCutLength = 77;

}  // namespace

void BuildDialogPartTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetDialogPartTypeGroup(), requestedVersion, currentVersion, kDialogPartFields,
                 {InitDialogPartDefaults, InitDialogPartStateDefaults, nullptr});
}

std::string TTDialogPart::GetNumberedText() const {
  std::string prefix;
  TObjectHandle current = handle_;
  // Walking up, each DialogParts ancestor becomes the part whose 1-based place is looked up in the
  // next Dialogs ancestor, and that number goes in front, so the outermost comes first: a part
  // third in its dialog, whose dialog hangs under a part first in the outer dialog, gets "1.3.".
  for (TParentWalk walk(handle_); walk.Up();) {
    const TObjectHandle& walker = walk.Current();
    const int table = walker.GetObjectId().GetTableId();
    if (table == eDialogParts) {
      current = walker;
    } else if (table == eDialogs) {
      TObjectList parts;
      walker.GetLinks(DialogDialogParts, 1, parts);
      // The search does not stop at a match, so a part listed twice in one dialog gets both
      // numbers in front of it.
      for (size_t k = 0; k < parts.size(); ++k)
        if (parts[k].Get() == current.Get()) prefix = std::to_string(k + 1) + "." + prefix;
    } else {
      // The walk ends at the first ancestor that is neither a part nor a dialog, so whatever owns
      // the outermost dialog adds nothing.
      break;
    }
  }
  // With no enclosing dialog the prefix is empty and the result starts with a space.
  return prefix + " " + ShortenText(TTText(handle_.GetLink(DialogPartText)).GetText(), kMaxShownLength, kCutLength);
}
