// Schema of the clipboard project's root object.
#include "kstables/clipboardRoot.h"

#include "baselib/xmlNames.h"
#include "kstables/fieldSpec.h"

// Uses the eGame table id but is a separate static group from the game's own root schema.
TTypeGroup& GetClipboardTypeGroup() {
  static TTypeGroup group(XMLNAME_CLIPBOARD, eGame, eBoth, -1, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kClipboardFields[] = {
    Field(XMLNAME_CLIPBOARD_OBJECTS, eKindLinks, 1, -1),
    Field(XMLNAME_CLIPBOARD_PARENT_TABLE, eKindInt, 1, -1),
    Field(XMLNAME_CLIPBOARD_PARENT_FIELD, eKindInt, 1, -1),
};

}  // namespace

// No init callbacks are passed, unlike every other table here, so no defaults are written when a
// clipboard root is created.
void BuildClipboardTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetClipboardTypeGroup(), requestedVersion, currentVersion, kClipboardFields);
}
