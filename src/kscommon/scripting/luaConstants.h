// The number constants every script sees as globals: "V" + the XML name of
// each field (and of the other names of that numbering) holding its id, "e"
// + each table's plural name holding the table id, and the enumeration
// groups. Scripts may overwrite them like any global.
#pragma once

struct lua_State;
class TKestrovane;

// V<Name> for the XML name ids 101 to 778.
void DefineFieldConstants(lua_State* L);
// eGame -1, eCharacters 0 ... eModels 35.
void DefineTableConstants(lua_State* L, const TKestrovane& project);
// The 113 enumeration names in their 20 groups.
void DefineEnumConstants(lua_State* L);
