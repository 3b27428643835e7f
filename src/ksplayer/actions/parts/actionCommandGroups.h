// The groups of action-part commands. Each group registers its handlers in
// the command table from its own file, through the one function declared
// for it here; the table calls them all when it is first used. A group that
// registers nothing leaves its numbers passed over.
#pragma once

class TActionCommandTable;

// If-blocks and their tests, values and conditions, jumps, pauses, starting
// and stopping actions, scripts, cut-scenes and quitting (controlCommands.cpp).
void RegisterControlCommands(TActionCommandTable& table);
// Characters and scenes (characterSceneCommands.cpp).
void RegisterCharacterSceneCommands(TActionCommandTable& table);
// Texts, sounds, movies and animations (mediaCommands.cpp).
void RegisterMediaCommands(TActionCommandTable& table);
// Interfaces, items, dialogs and savegames (interfaceCommands.cpp).
void RegisterInterfaceCommands(TActionCommandTable& table);

// Every group, in the order above.
void RegisterActionCommandGroups(TActionCommandTable& table);
