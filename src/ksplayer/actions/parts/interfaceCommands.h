// The files of the interface, item, dialog and savegame commands, each
// registering its own commands into the group: RegisterInterfaceCommands
// (interfaceCommands.cpp) calls them all.
#pragma once

class TActionCommandGroupRegistrar;

// The active command, command buttons, interfaces and the cursor
// (interfaceBarCommands.cpp).
void RegisterInterfaceBarCommands(TActionCommandGroupRegistrar& group);
// Items, the used item and the saved object (itemCommands.cpp).
void RegisterItemCommands(TActionCommandGroupRegistrar& group);
// Dialogs, the language and savegames (dialogSavegameCommands.cpp).
void RegisterDialogSavegameCommands(TActionCommandGroupRegistrar& group);
