// Schema of the ActiveAnimations table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetActiveAnimationTypeGroup() {
  static TTypeGroup group(xmlname::ActiveAnimation, eActiveAnimations, eSavegame, -1, -1, -1, -1);
  return group;
}

void BuildActiveAnimationTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetActiveAnimationTypeGroup(), requestedVersion, currentVersion, {});
}
