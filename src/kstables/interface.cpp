// Schema of the Interfaces table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetInterfaceTypeGroup() {
  static TTypeGroup group(xmlname::Interface, eInterfaces, eBoth, 1, -1, 100, -1);
  return group;
}

void BuildInterfaceTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetInterfaceTypeGroup(), requestedVersion, currentVersion, {});
}
