// Schema of the Buttons table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetButtonTypeGroup() {
  static TTypeGroup group(xmlname::Button, eButtons, eProject, -1, -1, -1, -1);
  return group;
}

void BuildButtonTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetButtonTypeGroup(), requestedVersion, currentVersion, {});
}
