// Where scripts' print goes: one log record at the message level per call,
// its pieces joined by tabs, instead of the standard output. Lua's own print
// contract stays: each argument goes through the global tostring, whose
// answer must be a string.
#pragma once

#include <cstddef>

struct lua_State;

// Replaces the global print of the state.
void RegisterPrint(lua_State* L);

// The two steps of one print: append a piece (UTF-8), then log what was
// collected and start empty again.
void LuaPrintPiece(const char* text, size_t length);
void LuaPrintFinished();
