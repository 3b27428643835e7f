// The action-part commands of interfaces, items, dialogs and savegames: START_DIALOG, SET_COMMAND, ADD_REMOVE_ITEM,
// LOAD_SAVE_GAME and the other interface, item, dialog and savegame commands. Not built yet: until their handlers are
// registered here, the group's numbers are passed over. Each is registered with TActionCommandGroupRegistrar
// (ksplayer/actionCommandTable.h); a handler takes the call, TActionCall (ksplayer/actionCall.h).
#include "ksplayer/actionCommandGroups.h"
#include "ksplayer/actionCommandTable.h"

void RegisterInterfaceCommands(TActionCommandTable& table) {}
