// Which names a savegame may hand to the script state. Savegames carry the
// names of script handlers and of global variables; a damaged or crafted
// savegame must not make the engine call, or overwrite, a function the state
// was set up with (print, dofile, the commands), nor a name no script could
// have written as a plain global.
#pragma once

#include <string_view>

// A Lua name: a letter or "_", then letters, digits or "_", and no reserved
// word ("end", "function" ...). Only ASCII letters count, as in Lua itself.
bool IsLuaIdentifier(std::string_view name);

// A name the scripts own: a Lua name that is none of the globals recorded as
// built-in when the state was set up (kesLua.h IsBuiltinGlobal).
bool IsScriptOwnedGlobalName(std::string_view name);
