// Schema of the AreaActions table: which character an action area reacts
// to and the action it runs.
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "kstables/schemas.h"

TTypeGroup& GetAreaActionTypeGroup() {
  static TTypeGroup group(xmlname::AreaAction, eAreaActions, eProject, 120, -1, -1, -1);
  return group;
}

namespace {

using namespace xmlname;

constexpr TFieldSpec kAreaActionFields[] = {
    LinkField(AreaActionCharacter, eKindLink, eCharacters, 120, -1),
    Field(AreaActionExecuteAlways, eKindBool, 120, -1),
    LinkField(AreaActionAction, eKindLink, eActions, 120, -1),
};

// The execution type the action interpreter gives actions run by areas.
constexpr int kAreaActionExecutionType = 29;

void InitAreaActionDefaults(TKestrovaneObject* object) {
  TObjectHandle areaAction(object);
  if (TKestrovane* project = areaAction.GetOwner()) {
    TObjectHandle action = project->CreateObject(eActions, areaAction, AreaActionAction);
    action.SetInt(ActionExecutionType, kAreaActionExecutionType, kWriteOnChange);
  }
  areaAction.SetLinkAny(AreaActionCharacter, false);
}

}  // namespace

void BuildAreaActionTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetAreaActionTypeGroup(), requestedVersion, currentVersion, kAreaActionFields,
                 {InitAreaActionDefaults, nullptr, nullptr});
}
