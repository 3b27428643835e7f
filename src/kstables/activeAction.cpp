// Schema of the ActiveActions table: the savegame state of a running action,
// created as the active object of an Actions object.
#include "datastruct/objecthandle.h"
#include "kstables/schemas.h"

// Built once as a function-local static; eSavegame places this table in the savegame, where the
// Actions table uses eProject.
TTypeGroup& GetActiveActionTypeGroup() {
  static TTypeGroup group(xmlname::ActiveAction, eActiveActions, eSavegame, -1, -1, -1, -1);
  return group;
}

namespace {

// Every field is a savegame state field, so a running action's progress is saved with the game:
// its part index, whether a part and the timer started, and the pause time.
constexpr TFieldSpec kActiveActionFields[] = {
    StateField(xmlname::ActionSavedObject, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::ActionActionPartStarted, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::ActionActionPartIndex, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::ActionContinueWaitForEndIfElse, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::ActionTimerStarted, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::ActionPauseTime, eKindInt, eSavegame, 1, -1, -1, -1),
};

void InitActiveActionDefaults(TKestrovaneObject* object) {
  TObjectHandle active(object);
  // The part index starts at -1, before any part has started.
  active.SetInt(xmlname::ActionActionPartIndex, -1, kWriteOnChange);
  active.SetInt(xmlname::ActionContinueWaitForEndIfElse, 0, kWriteOnChange);
  active.SetBool(xmlname::ActionTimerStarted, false, kWriteOnChange);
  active.SetBool(xmlname::ActionActionPartStarted, false, kWriteOnChange);
}

}  // namespace

void BuildActiveActionTypeGroup(int requestedVersion, int currentVersion) {
  // Only the first callback slot, the defaults, is filled.
  BuildTypeGroup(GetActiveActionTypeGroup(), requestedVersion, currentVersion, kActiveActionFields,
                 {InitActiveActionDefaults, nullptr, nullptr});
}
