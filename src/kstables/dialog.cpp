// Schema of the Dialogs table: a dialog is the ordered list of its parts.
#include "kstables/dialog.h"
#include "kstables/schemas.h"

TTypeGroup& GetDialogTypeGroup() {
  static TTypeGroup group(xmlname::Dialog, eDialogs, eProject, -1, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kDialogFields[] = {
    LinkField(xmlname::DialogDialogParts, eKindLinks, eDialogParts, 1, -1),
};

}  // namespace

void BuildDialogTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetDialogTypeGroup(), requestedVersion, currentVersion, kDialogFields);
}
