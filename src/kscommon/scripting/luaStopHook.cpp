// The count hook and the coroutine wrapper. They raise their errors from
// plain C functions that hold no C++ object, since the errors unwind with
// longjmp.
#include "kscommon/scripting/luaStopHook.h"

#include <cstring>

#include "platform/terminationSignals.h"

const char* const kScriptStoppedText = "the script was stopped: the player is ending";

namespace {

// One flag read per this many instructions costs nothing measurable, and a
// runaway script ends well within a frame's time of the request.
constexpr int kInstructionsPerCheck = 10000;
// Reading the window system's queue costs a system call or two: only every
// this many checks (ten million instructions).
constexpr int kChecksPerWindowPoll = 1000;
// The stop's block. No other allocation comes near this size (the largest a
// script can ask for is a few hundred times a string it already holds), and
// no x86-64 address space could hold it: refusing it refuses the stop alone,
// and leaves nothing armed for a finalizer that runs first or an error that
// comes first.
constexpr size_t kStopBlockSize = size_t{1} << 62;

// What the hook keeps in the registry (a plain userdata, freed with the
// state).
struct THookState {
  int checksSincePoll = 0;
  bool stopped = false;
  lua_State* mainThread = nullptr;
};

// The registry key (its address) of the hook's state.
constexpr char kHookStateKey = 0;

THookState* HookState(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kHookStateKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* state = static_cast<THookState*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return state;
}

bool IsEndAsked(THookState& state) {
  if (platform::IsTerminationRequested()) return true;
  if (++state.checksSincePoll < kChecksPerWindowPoll) return false;
  state.checksSincePoll = 0;
  platform::NoteWindowCloseRequest();
  return platform::IsTerminationRequested();
}

// Raises the stop with no error handler run: the allocator refuses the
// stop's block, and Lua unwinds a failed allocation as a memory error.
int RaiseStop(lua_State* L) {
  lua_newuserdata(L, kStopBlockSize);
  return luaL_error(L, "%s", kScriptStoppedText);  // not reached while the allocator is the state's
}

void StopWhenEndAsked(lua_State* L, lua_Debug*) {
  THookState* state = HookState(L);
  if (!state || (!state->stopped && !IsEndAsked(*state))) return;
  state->stopped = true;
  // From here on the next instruction of whatever runs here, or on the main
  // thread that a coroutine's failure returns to, raises again: a pcall that
  // caught the error cannot loop on.
  lua_sethook(L, StopWhenEndAsked, LUA_MASKCOUNT, 1);
  if (state->mainThread && state->mainThread != L) lua_sethook(state->mainThread, StopWhenEndAsked, LUA_MASKCOUNT, 1);
  RaiseStop(L);
}

// What coroutine.status would answer for co, asked from L.
const char* StatusName(lua_State* L, lua_State* co) {
  if (L == co) return "running";
  switch (lua_status(co)) {
    case LUA_YIELD: return "suspended";
    case 0: {
      lua_Debug frame;
      if (lua_getstack(co, 0, &frame) > 0) return "normal";
      return lua_gettop(co) == 0 ? "dead" : "suspended";
    }
    default: return "dead";
  }
}

// coroutine.wrap's function, as Lua 5.1 has it, except for the stop: a
// coroutine that the stop ended raises it here again, as a memory error,
// instead of an ordinary error carrying its text.
int ResumeWrapped(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  const int arguments = lua_gettop(L);
  if (!lua_checkstack(co, arguments)) return luaL_error(L, "too many arguments to resume");
  const char* status = StatusName(L, co);
  int result = LUA_ERRRUN;
  if (std::strcmp(status, "suspended") != 0) {
    lua_pushfstring(L, "cannot resume %s coroutine", status);
  } else {
    lua_xmove(L, co, arguments);
    lua_setlevel(L, co);
    result = lua_resume(co, arguments);
    if (result == 0 || result == LUA_YIELD) {
      const int results = lua_gettop(co);
      if (!lua_checkstack(L, results + 1)) return luaL_error(L, "too many results to resume");
      lua_xmove(co, L, results);
      return results;
    }
    THookState* state = HookState(L);
    if (result == LUA_ERRMEM && state && state->stopped) return RaiseStop(L);
    lua_xmove(co, L, 1);
  }
  if (lua_isstring(L, -1)) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

int Wrap(lua_State* L) {
  lua_State* co = lua_newthread(L);
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushcclosure(L, ResumeWrapped, 1);
  return 1;
}

}  // namespace

void* TStopAllocator::Allocate(void* data, void* block, size_t oldSize, size_t newSize) {
  auto* self = static_cast<TStopAllocator*>(data);
  if (newSize >= kStopBlockSize) return nullptr;
  return self->next_(self->nextData_, block, oldSize, newSize);
}

void InstallStopHook(lua_State* L, TStopAllocator& allocator) {
  allocator.next_ = lua_getallocf(L, &allocator.nextData_);
  lua_setallocf(L, TStopAllocator::Allocate, &allocator);
  lua_pushlightuserdata(L, const_cast<char*>(&kHookStateKey));
  auto* state = static_cast<THookState*>(lua_newuserdata(L, sizeof(THookState)));
  *state = THookState{};
  state->mainThread = L;
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_sethook(L, StopWhenEndAsked, LUA_MASKCOUNT, kInstructionsPerCheck);
}

bool IsStopInEffect(lua_State* L) {
  const THookState* state = HookState(L);
  return state && state->stopped;
}

void RegisterStopAwareWrap(lua_State* L) {
  lua_getglobal(L, "coroutine");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, Wrap);
    lua_setfield(L, -2, "wrap");
  }
  lua_pop(L, 1);
}
