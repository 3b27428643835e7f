// Schema of the CommentSets table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetCommentSetTypeGroup() {
  static TTypeGroup group(xmlname::CommentSet, eCommentSets, eProject, 23, -1, -1, -1);
  return group;
}

void BuildCommentSetTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetCommentSetTypeGroup(), requestedVersion, currentVersion, {});
}
