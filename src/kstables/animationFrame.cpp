// Schema of the AnimationFrames table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetAnimationFrameTypeGroup() {
  static TTypeGroup group(xmlname::AnimationFrame, eAnimationFrames, eProject, 54, -1, -1, -1);
  return group;
}

void BuildAnimationFrameTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetAnimationFrameTypeGroup(), requestedVersion, currentVersion, {});
}
