// What the scripts leave in a savegame: the event registrations (as the
// game field GameRegisteredEventHandlers) and the script globals (the
// ScriptVariables table). The game control calls the first at the end of
// its preparation for a save and the second in its rebuild after a load,
// after the interfaces were updated. Hooks are not saved: after a load the
// hooks are those the running program registered.
#pragma once

class TGameControl;
class TKestrovane;

// Writes the registration string into the game object, then the globals.
void SaveScriptState(TGameControl& control, TKestrovane& project);
// Reads the registration string back onto the game control's lists and the
// one-name events, then sets the saved globals.
void RestoreScriptState(TGameControl& control, TKestrovane& project);

// The two halves of the registrations' round trip, for callers that need
// only them.
void SaveEventHandlers(TGameControl& control, TKestrovane& project);
void RestoreEventHandlers(TGameControl& control, TKestrovane& project);
