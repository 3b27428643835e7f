// Schema of the Models table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetModelTypeGroup() {
  static TTypeGroup group(xmlname::Model, eModels, eBoth, 140, 143, 140, 145);
  return group;
}

void BuildModelTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetModelTypeGroup(), requestedVersion, currentVersion, {});
}
