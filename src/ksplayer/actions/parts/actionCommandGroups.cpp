// The one place that knows every command group: the table fills itself
// through it. A group's handlers stay in the group's own files.
#include "ksplayer/actions/parts/actionCommandGroups.h"

void RegisterActionCommandGroups(TActionCommandTable& table) {
  RegisterControlCommands(table);
  RegisterCharacterSceneCommands(table);
  RegisterMediaCommands(table);
  RegisterInterfaceCommands(table);
}
