// Schema of the ScriptVariables table. Its fields, callbacks and accessor are declared
// here as the table is filled in; until then the table is registered with an
// empty field list so that projects keep their table order and names.
#include "kstables/schemas.h"

TTypeGroup& GetScriptVariableTypeGroup() {
  static TTypeGroup group(xmlname::ScriptVariable, eScriptVariables, eSavegame, -1, -1, 133, -1);
  return group;
}

void BuildScriptVariableTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetScriptVariableTypeGroup(), requestedVersion, currentVersion, {});
}
