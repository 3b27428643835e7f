// Schema of the Loadings table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetLoadingTypeGroup() {
  static TTypeGroup group(xmlname::Loading, eLoadings, eProject, 26, -1, -1, -1);
  return group;
}

void BuildLoadingTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetLoadingTypeGroup(), requestedVersion, currentVersion, {});
}
