// Lets a script that never ends be stopped. Scripts run on the main thread,
// so while one runs the main loop sees neither a termination signal nor the
// window being closed, and no frame is shown. A count hook looks at the
// termination request every so many instructions (and, far less often, has
// the window system's queue read for a close). A termination signal does not
// wait for that check: its handler sets the hook of the thread that runs
// (the main thread or the coroutine it resumed) to run at the next call,
// return or instruction, so a script that spends its time in slow library
// calls sees the request as soon as the call comes back, as Lua's
// stand-alone interpreter does on an interrupt. Once a termination is asked
// for, the hook raises an error that unwinds the script, and every later
// instruction raises it again, on the thread where it was raised and on the
// main thread, so a script that catches the error in a loop ends too.
//
// The error is raised as a memory error: Lua never runs an error handler
// (xpcall's) for one, and a handler run for it would run inside the hook,
// where hooks are off and a handler that loops could no longer be stopped.
// A script's pcall or xpcall therefore answers false, "not enough memory"
// for the stop; the host tells the stop by IsStopInEffect and reports it as
// such. The scripts' xpcall stays Lua's own, so a handler sees the frames
// and levels it sees in any Lua 5.1.
//
// Scripts get no time limit: a long script runs as long as it likes while
// nobody asks the run to end.
#pragma once

#include <lua.hpp>

// The allocator of a state with the stop hook: the state's own, in front of
// which it refuses the stop's block, a size no other allocation asks for.
// Owned by whoever owns the state; it must outlive the state.
class TStopAllocator {
 public:
  TStopAllocator() = default;
  TStopAllocator(const TStopAllocator&) = delete;
  TStopAllocator& operator=(const TStopAllocator&) = delete;

 private:
  friend void InstallStopHook(lua_State* L, TStopAllocator& allocator);
  static void* Allocate(void* data, void* block, size_t oldSize, size_t newSize);

  lua_Alloc next_ = nullptr;
  void* nextData_ = nullptr;
};

// Installs the hook on a new state (call it on the main thread, in protected
// mode: it allocates), with the allocator put in front of the state's; the
// state's coroutines inherit the hook. The state becomes the one whose
// running thread a termination signal reaches.
void InstallStopHook(lua_State* L, TStopAllocator& allocator);
// Before the state is closed (L is any of its threads): no signal reaches
// its threads from now on.
void RemoveStopHook(lua_State* L);
// Whether the hook has stopped the scripts of L's state: it has raised its
// error there and raises it at every instruction from now on.
bool IsStopInEffect(lua_State* L);
// The text the host reports for the stop.
extern const char* const kScriptStoppedText;
// Replaces coroutine.resume and coroutine.wrap with ones that let a signal
// reach the coroutine they run, and a wrap that hands the stop on as it
// came: Lua's own raises a coroutine's failure anew in the caller as an
// ordinary error, which runs the caller's error handler. Call after the
// base library is open.
void RegisterStopAwareCoroutines(lua_State* L);
