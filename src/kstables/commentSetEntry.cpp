// Schema of the CommentSetEntries table: one comment text per command.
#include "datastruct/kestrovane.h"
#include "kstables/schemas.h"

TTypeGroup& GetCommentSetEntryTypeGroup() {
  // 48 matches the version from which CommentSets link their entries through the CommentSetEntries
  // field.
  static TTypeGroup group(xmlname::CommentSetEntry, eCommentSetEntries, eProject, 48, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kCommentSetEntryFields[] = {
    Field(xmlname::CommentSetEntryText, eKindLink, 1, -1),
    Field(xmlname::CommentSetEntryCommand, eKindLink, 1, -1),
};

// Gives each new entry its own Texts object, created with the entry as parent in the text field;
// the command link is not touched here. Without an owning project nothing is created.
void InitCommentSetEntryDefaults(TKestrovaneObject* object) {
  TObjectHandle entry(object);
  if (TKestrovane* project = entry.GetOwner()) project->CreateObject(eTexts, entry, xmlname::CommentSetEntryText);
}

}  // namespace

void BuildCommentSetEntryTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetCommentSetEntryTypeGroup(), requestedVersion, currentVersion, kCommentSetEntryFields,
                 {InitCommentSetEntryDefaults, nullptr, nullptr});
}
