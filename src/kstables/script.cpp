// Schema of the Scripts table: the game's Lua scripts.
#include "kstables/script.h"

#include "datastruct/datagrp.h"
#include "datastruct/objecthandle.h"
#include "kstables/schemas.h"

TTypeGroup& GetScriptTypeGroup() {
  // The group is built on the first call and kept, so BuildScriptTypeGroup always fills this same
  // object.
  static TTypeGroup group(xmlname::Script, eScripts, eProject, 100, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kScriptFields[] = {
    Field(xmlname::ScriptScript, eKindString, 1, -1),
    Field(xmlname::ScriptType, eKindInt, 1, -1),
};

void InitScriptDefaults(TKestrovaneObject* object) {
  // New scripts are definition scripts, run when the game starts, until ScriptType is set
  // otherwise.
  TObjectHandle(object).SetInt(xmlname::ScriptType, eScriptTypeDefinition, kWriteNotifyOnChange);
}

}  // namespace

void BuildScriptTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetScriptTypeGroup(), requestedVersion, currentVersion, kScriptFields,
                 {InitScriptDefaults, nullptr, nullptr});
}
