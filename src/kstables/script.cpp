// Schema of the Scripts table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetScriptTypeGroup() {
  static TTypeGroup group(xmlname::Script, eScripts, eProject, 100, -1, -1, -1);
  return group;
}

void BuildScriptTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetScriptTypeGroup(), requestedVersion, currentVersion, {});
}
