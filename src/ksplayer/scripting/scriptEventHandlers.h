// Script event handlers as a savegame carries them. The game control keeps
// the mainLoop names, the master control the mouseEvent handlers
// (TMouseEventHandler), and four events have one name each. Before a save
// the registrations are written into the game field
// GameRegisteredEventHandlers as one string:
//   "mainLoop:a,b;mouseEvent:f|4|2,g|12;animationStarted:x;animationStopped:;
//    textStarted:;textStopped:"
// and after a load they are read back from it. The string comes from a file:
// a name read from it is used only when it is a plain Lua name that no
// built-in global has, so a damaged savegame cannot make the engine call
// print, dofile or a command in place of a handler.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ksplayer/masterControl.h"

// Whether a name can be registered as a handler: the characters that
// separate the parts of the saved string (";", ":", ",", "|") would make it
// come back from a savegame as something else, so such a name is refused.
bool IsRegistrableHandlerName(std::string_view name);

// Every registration a savegame keeps.
struct TEventRegistrations {
  std::vector<std::string> mainLoop;
  std::vector<TMouseEventHandler> mouseEvent;
  std::string animationStarted;
  std::string animationStopped;
  std::string textStarted;
  std::string textStopped;
};

// The saved string, keys in the fixed order, empty names written empty.
std::string FormatEventRegistrations(const TEventRegistrations& registrations);

// Reads the string of the savegame onto the registrations. Entries are
// split at ";", an entry at ":"; only an entry of a key and a non-empty
// value counts, so "textStarted:" leaves that registration as it was.
// "mainLoop" and "mouseEvent" replace their whole lists, each name once (its
// first entry), as registration keeps them; a list of more than
// kHandlerListLimit names is not restored (one warning names the savegame)
// and the registrations made before stay. A mouse handler keeps the codes
// of mouse events that read as decimal numbers, each once, and is dropped
// without one. Unknown keys are passed over. A name that is no plain Lua
// name or names a built-in global is passed over with a warning: in a list
// it is left out, for a one-name event the registration stays as it was.
void ApplyEventRegistrations(const std::string& text, TEventRegistrations& registrations,
                             const std::filesystem::path& savegame);
