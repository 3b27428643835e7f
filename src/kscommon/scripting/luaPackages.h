// The modules scripts can require without a file: LuaSocket's C core and its
// Lua modules (socket, socket.ftp, socket.http, socket.smtp, socket.tp,
// socket.url, with the helpers they require: ltn12, mime, mime.core,
// socket.headers). Nothing loads until a script calls require. The remote
// debugger module is not offered: requiring it fails like any missing module.
#pragma once

struct lua_State;

// Sets the loaders into package.preload (made when missing).
void RegisterPackageLoaders(lua_State* L);
