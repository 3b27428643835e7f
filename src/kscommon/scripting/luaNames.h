// Which names a savegame may hand to the script state as handlers. A damaged
// or crafted savegame must not make the engine call a function the state was
// set up with (print, dofile, the commands), nor a name no script could have
// registered as a plain function name. (Saved global variables may have any
// name but a built-in one: scriptVariables.h.)
#pragma once

#include <string_view>

// A Lua name: a letter or "_", then letters, digits or "_", and no reserved
// word ("end", "function" ...). Only ASCII letters count, as in Lua itself.
bool IsLuaIdentifier(std::string_view name);

// A name the scripts own: a Lua name that is none of the globals recorded as
// built-in when the state was set up (kesLua.h IsBuiltinGlobal).
bool IsScriptOwnedGlobalName(std::string_view name);
