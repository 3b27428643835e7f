// The count hook, the signal's reach into the running thread, and the
// coroutine functions that keep that reach. They raise their errors from
// plain C functions that hold no C++ object, since the errors unwind with
// longjmp.
#include "kscommon/scripting/luaStopHook.h"

#include <atomic>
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
// What a termination signal sets: the hook runs at the next call, return or
// instruction, so neither a slow library call in a loop nor a library
// function calling others (a gsub with a C replacement) runs on.
constexpr int kEveryStep = LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT;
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

// The thread of the hooked state that runs Lua now (the main thread, or the
// coroutine it resumed), which a termination signal's handler hooks, and the
// handlers hooking it at this moment: a thread that stops running waits for
// them, since from then on it may be freed.
//
// A signal never reaches a thread of a state for which RemoveStopHook was
// called: whichever of the state's threads runs then, it stops being the
// running thread, and no resume that comes back makes one of them the
// running thread again.
std::atomic<lua_State*> theRunningThread{nullptr};
std::atomic<int> theHandlersAtWork{0};
// The state the running thread belongs to, as the address of its registry,
// which all its threads share (a coroutine knows its main thread only inside
// Lua). Main thread only, like everything that sets the running thread.
const void* theRunningState = nullptr;

void StopWhenEndAsked(lua_State* L, lua_Debug*);

// From the signal handler, on any thread: lua_sethook only stores the hook's
// fields, which is what Lua allows from a signal handler.
void HookTheRunningThread() {
  // Pairs with the fence in SetRunningThread: either that thread sees this
  // request counted, or this handler sees the thread it set.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  theHandlersAtWork.fetch_add(1);
  if (lua_State* running = theRunningThread.load()) lua_sethook(running, StopWhenEndAsked, kEveryStep, 1);
  theHandlersAtWork.fetch_sub(1);
}

// Makes `thread` the one a signal reaches. A request that came earlier was
// handled on the thread that ran then: this one is hooked here.
void SetRunningThread(lua_State* thread) {
  theRunningThread.store(thread);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  // A handler on another thread holds the old pointer for a few stores.
  while (theHandlersAtWork.load() != 0) {
  }
  if (thread && platform::IsTerminationRequested()) lua_sethook(thread, StopWhenEndAsked, kEveryStep, 1);
}

// The same for every thread of one state.
const void* StateOf(lua_State* L) { return lua_topointer(L, LUA_REGISTRYINDEX); }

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

// Resumes co with the top `arguments` values of L, as Lua 5.1 resumes, while
// co is the thread a signal reaches (when L was). Answers the number of
// results moved to L, or -1 with the error value on L's top; `status` is
// what lua_resume answered (LUA_ERRRUN when co could not be resumed).
int ResumeCoroutine(lua_State* L, lua_State* co, int arguments, int& status) {
  status = LUA_ERRRUN;
  if (!lua_checkstack(co, arguments)) return luaL_error(L, "too many arguments to resume");
  const char* name = StatusName(L, co);
  if (std::strcmp(name, "suspended") != 0) {
    lua_pushfstring(L, "cannot resume %s coroutine", name);
    return -1;
  }
  lua_xmove(L, co, arguments);
  lua_setlevel(L, co);
  const bool reached = theRunningThread.load() == L;
  if (reached) SetRunningThread(co);
  status = lua_resume(co, arguments);
  // Unless the coroutine removed the hook or installed it on another state.
  if (reached && theRunningThread.load() == co) SetRunningThread(L);
  if (status == 0 || status == LUA_YIELD) {
    const int results = lua_gettop(co);
    if (!lua_checkstack(L, results + 1)) return luaL_error(L, "too many results to resume");
    lua_xmove(co, L, results);
    return results;
  }
  lua_xmove(co, L, 1);
  return -1;
}

// coroutine.resume, as Lua 5.1 has it.
int Resume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  int status = 0;
  const int results = ResumeCoroutine(L, co, lua_gettop(L) - 1, status);
  if (results < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, -(results + 1));
  return results + 1;
}

// coroutine.wrap's function, as Lua 5.1 has it, except for the stop: a
// coroutine that the stop ended raises it here again, as a memory error,
// instead of an ordinary error carrying its text.
int ResumeWrapped(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  int status = 0;
  const int results = ResumeCoroutine(L, co, lua_gettop(L), status);
  if (results >= 0) return results;
  if (status == LUA_ERRMEM && IsStopInEffect(L)) return RaiseStop(L);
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
  platform::SetTerminationRequestCallback(HookTheRunningThread);
  SetRunningThread(L);
  theRunningState = StateOf(L);
}

void RemoveStopHook(lua_State* L) {
  if (theRunningState != StateOf(L)) return;
  SetRunningThread(nullptr);
  theRunningState = nullptr;
}

bool IsStopInEffect(lua_State* L) {
  const THookState* state = HookState(L);
  return state && state->stopped;
}

void RegisterStopAwareCoroutines(lua_State* L) {
  lua_getglobal(L, "coroutine");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, Resume);
    lua_setfield(L, -2, "resume");
    lua_pushcfunction(L, Wrap);
    lua_setfield(L, -2, "wrap");
  }
  lua_pop(L, 1);
}
