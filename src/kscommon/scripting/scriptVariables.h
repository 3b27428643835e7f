// Script variables in savegames: the global variables the scripts created
// (booleans, numbers, strings and tables of these) are written into the
// project's ScriptVariables table before a save, and turned back into
// globals after a load. The savegame code of the game control calls the two
// entry points; both work on the process's one Lua state (kesLua.h) and leave
// its stack as they found it. Without a state they only empty the table.
//
// The ScriptVariables table holds only what the last save wrote or the last
// load read: SaveScriptVariables empties it first and RestoreScriptVariables
// empties it after use, so a global deleted after a load does not come back
// with the next save and the table does not grow from save to save.
#pragma once

class TKestrovane;

// Tables are stored down to this level of nesting (a global's table is level
// 1); a table met at this level is stored empty, with a warning naming the
// global it hangs from. A table that contains itself ends there too.
inline constexpr int kScriptVariableNestingLimit = 10;

// Lua type numbers the ScriptVariables objects keep for keys and values.
enum TScriptVariableType : int {
  kScriptBoolean = 1,
  kScriptNumber = 3,
  kScriptString = 4,
  kScriptTable = 5,
};

// Empties the table, then writes one object per script global, nested
// tables as child objects in ScriptVariableItems.
void SaveScriptVariables(TKestrovane& project);
// Sets the globals of the table's global objects (in table order) on top of
// what the state holds, then empties the table. A global is named by the
// object's name whatever its key was (a saved _G[1] comes back as _G["1"]);
// names of built-in globals are passed over.
void RestoreScriptVariables(TKestrovane& project);
