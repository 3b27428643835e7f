// Schema of the ScriptVariables table: the saved Lua variables and table
// entries; only savegames hold these objects.
#include "kstables/schemas.h"

TTypeGroup& GetScriptVariableTypeGroup() {
  static TTypeGroup group(xmlname::ScriptVariable, eScriptVariables, eSavegame, -1, -1, 133, -1);
  return group;
}

namespace {

using namespace xmlname;

constexpr TFieldSpec kScriptVariableFields[] = {
    StateField(ScriptVariableValueType, eKindInt, eSavegame, -1, -1, 133, -1),
    StateField(ScriptVariableKeyType, eKindInt, eSavegame, -1, -1, 133, -1),
    StateField(ScriptVariableValue, eKindString, eSavegame, -1, -1, 133, -1),
    StateField(ScriptVariableIsGlobalVar, eKindBool, eSavegame, -1, -1, 133, -1),
    StateField(ScriptVariableItems, eKindLinks, eSavegame, -1, -1, 133, -1),
};

}  // namespace

void BuildScriptVariableTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetScriptVariableTypeGroup(), requestedVersion, currentVersion, kScriptVariableFields);
}
