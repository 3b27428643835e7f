// The Lua modules the program carries inside itself (the Lua half of
// LuaSocket, built in from the installed package at configure time), offered
// to scripts through package.preload.
#pragma once

#include <cstddef>

struct TEmbeddedLuaModule {
  const char* name;       // what scripts require
  const char* chunkName;  // names the module in Lua's error positions
  const unsigned char* source;
  size_t size;
};

extern const TEmbeddedLuaModule kEmbeddedLuaModules[];
extern const size_t kEmbeddedLuaModuleCount;
