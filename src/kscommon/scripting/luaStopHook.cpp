// The count hook. It raises its error from a plain C function that holds no
// C++ object, since the error unwinds with longjmp.
#include "kscommon/scripting/luaStopHook.h"

#include <lua.hpp>

#include "platform/terminationSignals.h"

namespace {

// One flag read per this many instructions costs nothing measurable, and a
// runaway script ends well within a frame's time of the request.
constexpr int kInstructionsPerCheck = 10000;
// Reading the window system's queue costs a system call or two: only every
// this many checks (ten million instructions).
constexpr int kChecksPerWindowPoll = 1000;

// The registry key (its address) of the state's count of checks since the
// last poll.
constexpr char kCheckCountKey = 0;

void PushCheckCountKey(lua_State* L) { lua_pushlightuserdata(L, const_cast<char*>(&kCheckCountKey)); }

int* CheckCount(lua_State* L) {
  PushCheckCountKey(L);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* count = static_cast<int*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return count;
}

bool IsEndAsked(lua_State* L) {
  if (platform::IsTerminationRequested()) return true;
  int* checks = CheckCount(L);
  if (!checks || ++*checks < kChecksPerWindowPoll) return false;
  *checks = 0;
  platform::NoteWindowCloseRequest();
  return platform::IsTerminationRequested();
}

void StopWhenEndAsked(lua_State* L, lua_Debug*) {
  if (!IsEndAsked(L)) return;
  // From here on the next instruction of whatever runs raises again: a pcall
  // that caught the error cannot loop on.
  lua_sethook(L, StopWhenEndAsked, LUA_MASKCOUNT, 1);
  luaL_error(L, "the script was stopped: the player is ending");
}

}  // namespace

void InstallStopHook(lua_State* L) {
  PushCheckCountKey(L);
  *static_cast<int*>(lua_newuserdata(L, sizeof(int))) = 0;
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_sethook(L, StopWhenEndAsked, LUA_MASKCOUNT, kInstructionsPerCheck);
}

bool IsStopInEffect(lua_State* L) { return lua_gethook(L) == StopWhenEndAsked && lua_gethookcount(L) == 1; }
