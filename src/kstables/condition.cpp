// Schema of the Conditions table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetConditionTypeGroup() {
  static TTypeGroup group(xmlname::Condition, eConditions, eBoth, -1, -1, -1, -1);
  return group;
}

void BuildConditionTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetConditionTypeGroup(), requestedVersion, currentVersion, {});
}
