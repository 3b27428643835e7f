// Schema of the WaySystems table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetWaySystemTypeGroup() {
  static TTypeGroup group(xmlname::WaySystem, eWaySystems, eProject, 99, -1, -1, -1);
  return group;
}

void BuildWaySystemTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetWaySystemTypeGroup(), requestedVersion, currentVersion, {});
}
