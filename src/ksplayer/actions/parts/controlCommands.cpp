// The control commands: the commands that steer the action itself.
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/parts/actionCommandGroups.h"
#include "ksplayer/actions/parts/controlCommands.h"

void RegisterControlCommands(TActionCommandTable& table) {
  TActionCommandGroupRegistrar group(table, eControlCommands);
  RegisterIfCommands(group);
  RegisterValueCommands(group);
  RegisterFlowCommands(group);
  RegisterScriptCommands(group);
  RegisterCutsceneCommand(group);
}
