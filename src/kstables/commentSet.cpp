// Schema of the CommentSets table: a character's comments, one entry per
// command (older projects held a plain list of texts).
#include "kstables/schemas.h"

TTypeGroup& GetCommentSetTypeGroup() {
  static TTypeGroup group(xmlname::CommentSet, eCommentSets, eProject, 23, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kCommentSetFields[] = {
    LinkField(xmlname::CommentSetElements, eKindLinks, eTexts, -1, 48),
    // The field carries the plural element name of the entries' table.
    LinkField(xmlname::CommentSetEntries, eKindLinks, eCommentSetEntries, 48, -1),
};

}  // namespace

void BuildCommentSetTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetCommentSetTypeGroup(), requestedVersion, currentVersion, kCommentSetFields);
}
