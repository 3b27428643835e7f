// Schema of the Animations table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetAnimationTypeGroup() {
  static TTypeGroup group(xmlname::Animation, eAnimations, eProject, -1, -1, -1, -1);
  return group;
}

void BuildAnimationTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetAnimationTypeGroup(), requestedVersion, currentVersion, {});
}
