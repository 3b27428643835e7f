// Schema of the DialogParts table. The field list is declared here because the
// game project's text collection walks it; the table's callbacks and
// accessor join it with the rest of the table's schema.
#include "kstables/schemas.h"

TTypeGroup& GetDialogPartTypeGroup() {
  static TTypeGroup group(xmlname::DialogPart, eDialogParts, eBoth, -1, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kDialogPartFields[] = {
    Field(xmlname::DialogPartCondition, eKindLink, 1, -1),
    Field(xmlname::DialogPartConditionValue, eKindBool, 10, 100),
    Field(xmlname::DialogPartConditionNegate, eKindBool, 100, -1),
    Field(xmlname::DialogPartText, eKindLink, 1, -1),
    LinkField(xmlname::DialogPartAction, eKindLink, eActions, 1, -1),
    LinkField(xmlname::DialogPartLinkedAction, eKindLink, eActions, 104, -1),
    Field(xmlname::DialogPartAnswerText, eKindLink, 23, -1),
    Field(xmlname::DialogPartReturn, eKindInt, 23, -1),
    Field(xmlname::DialogPartRemove, eKindBool, 23, -1),
    LinkField(xmlname::DialogPartNextDialog, eKindLink, eDialogs, 23, -1),
    Field(xmlname::DialogPartAltText, eKindLink, 41, -1),
    Field(xmlname::DialogPartUseAltText, eKindBool, 41, -1),
    StateField(xmlname::DialogPartAvailable, eKindBool, eSavegame, -1, -1, 23, -1),
};

}  // namespace

void BuildDialogPartTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetDialogPartTypeGroup(), requestedVersion, currentVersion, kDialogPartFields);
}
