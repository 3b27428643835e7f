// The control commands: the commands that steer the action itself.
#include "ksplayer/actionCommandGroups.h"
#include "ksplayer/actionCommandTable.h"
#include "ksplayer/controlCommands.h"

void RegisterControlCommands(TActionCommandTable& table) {
  TActionCommandGroupRegistrar group(table, eControlCommands);
  RegisterIfCommands(group);
  RegisterValueCommands(group);
  RegisterFlowCommands(group);
  RegisterScriptCommands(group);
  RegisterCutsceneCommand(group);
}
