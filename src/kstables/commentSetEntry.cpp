// Schema of the CommentSetEntries table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetCommentSetEntryTypeGroup() {
  static TTypeGroup group(xmlname::CommentSetEntry, eCommentSetEntries, eProject, 48, -1, -1, -1);
  return group;
}

void BuildCommentSetEntryTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetCommentSetEntryTypeGroup(), requestedVersion, currentVersion, {});
}
