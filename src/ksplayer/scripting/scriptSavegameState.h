// What the scripts leave in a savegame: the event registrations (as the
// game field GameRegisteredEventHandlers) and the script globals (the
// ScriptVariables table). The game control calls the first at the end of
// its preparation for a save and the second in its rebuild after a load,
// after the interfaces were updated. Hooks are not saved: after a load the
// hooks are those the running program registered.
#pragma once

#include <filesystem>

class TGameControl;
class TKestrovane;

// Writes the registration string into the game object, then the globals.
void SaveScriptState(TGameControl& control, TKestrovane& project);
// Reads the registration string of the savegame (named in warnings) back
// onto the game control's lists and the one-name events, then sets the
// saved globals. What the savegame does not hold stays as the loading run
// has it: the scripts' own state is the one part of a load that depends on
// the run (a global the savegame lacks keeps its value, a registration with
// no saved entry stays), and games rely on it to keep values across a load.
void RestoreScriptState(TGameControl& control, TKestrovane& project, const std::filesystem::path& savegame);

// Forgets the handlers and hooks that a game's scripts gave the running
// objects (animations, characters, texts), which name that game's
// functions: as the game goes, before its objects do, whose going would
// call them.
void ForgetObjectScriptHandlers();

// The two halves of the registrations' round trip, for callers that need
// only them.
void SaveEventHandlers(TGameControl& control, TKestrovane& project);
void RestoreEventHandlers(TGameControl& control, TKestrovane& project, const std::filesystem::path& savegame);
