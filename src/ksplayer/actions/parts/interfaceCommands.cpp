// The action-part commands of interfaces, items, dialogs and savegames: the
// group registers the commands of each of its files.
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/parts/actionCommandGroups.h"
#include "ksplayer/actions/parts/interfaceCommands.h"

void RegisterInterfaceCommands(TActionCommandTable& table) {
  TActionCommandGroupRegistrar group(table, eInterfaceCommands);
  RegisterInterfaceBarCommands(group);
  RegisterItemCommands(group);
  RegisterDialogSavegameCommands(group);
}
