// A script that runs out of memory, whichever way it runs: its failure is
// logged, what it built goes back at once (the state's memory is where it
// was before the run), and the next script finds room. The state runs on a
// capped allocator, standing for a process at the end of its address space.
#include <lua.hpp>

#include <cstring>
#include <functional>

#include "kscommon/scripting/argValue.h"
#include "scriptFixture.h"
#include "testsupport/scratch_dir.h"

namespace {

// Passes allocations on to the state's own allocator while the state's
// bytes stay below a cap; growing past it fails, as in a process out of
// memory. Shrinking never fails: Lua counts on that.
class TCappedAllocator {
 public:
  TCappedAllocator(lua_State* L, size_t headroom) : L_(L) {
    next_ = lua_getallocf(L, &nextData_);
    inUse_ = BytesInUse(L);
    cap_ = inUse_ + headroom;
    lua_setallocf(L, Allocate, this);
  }
  ~TCappedAllocator() { lua_setallocf(L_, next_, nextData_); }
  TCappedAllocator(const TCappedAllocator&) = delete;
  TCappedAllocator& operator=(const TCappedAllocator&) = delete;

  static size_t BytesInUse(lua_State* L) {
    return static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
  }

 private:
  static void* Allocate(void* data, void* block, size_t oldSize, size_t newSize) {
    auto* self = static_cast<TCappedAllocator*>(data);
    if (newSize > oldSize && self->inUse_ + (newSize - oldSize) > self->cap_) return nullptr;
    void* moved = self->next_(self->nextData_, block, oldSize, newSize);
    if (moved || newSize == 0) self->inUse_ = self->inUse_ - oldSize + newSize;
    return moved;
  }

  lua_State* L_;
  lua_Alloc next_ = nullptr;
  void* nextData_ = nullptr;
  size_t inUse_ = 0;
  size_t cap_ = 0;
};

// Builds ever more distinct strings of 100 KB until memory runs out.
constexpr const char* kHog =
    "local t = {} local s = string.rep('x', 100000) while true do t[#t + 1] = s .. #t end";
constexpr size_t kHeadroom = 16 << 20;
// What the collector keeps after a full collection (its halved concatenation
// buffer among it), far below what the script built.
constexpr size_t kSlack = 256 << 10;

// In the player's run-time mode, where named scripts run as such.
class FailedRuns : public TScriptTest {
 protected:
  FailedRuns() { TKestrovane::SetNoNamesFlag(true); }
  ~FailedRuns() override { TKestrovane::SetNoNamesFlag(false); }
};

// One way a script runs, running the body under test: what it answers and
// the record its failure logs (for the console: the error it answers).
struct TRoad {
  const char* how;
  std::function<bool()> run;
  std::string failedRecord;
};

// Every way a script runs, each running `body`; `scratch` takes the file.
std::vector<TRoad> Roads(lua_State* L, const std::string& body, const TScratchDir& scratch,
                         const TObjectHandle& door, std::string& consoleError) {
  const std::filesystem::path file = scratch.Path() / "failing.lua";
  WriteBytes(file, std::vector<uint8_t>(body.begin(), body.end()));
  LuaEval(L, "function failing() " + body + " end");
  return {
      {"a named script", [body] { return LuaDoString(body, "Failing"); }, "Script 'Failing' failed: "},
      {"a plain text", [body] { return LuaDoString(body, ""); }, "Failed to run string in Lua: "},
      {"a function call",
       [] {
         std::vector<TArgValue> results;
         return LuaExecuteFunction("failing", {}, results);
       },
       "Failed to execute hook function 'failing': "},
      {"a file", [file] { return LuaDoFile(file); }, "Failed to load and run file '" + file.string() + "' in Lua: "},
      {"a console chunk", [body, &consoleError] { return LuaRunConsoleChunk(body, consoleError); }, ""},
      {"a global set through the script's metamethod",
       [L, body, door] {
         LuaEval(L, "setmetatable(_G, {__newindex = function() " + body + " end})");
         LuaSetGlobalObject("guarded", door);
         LuaEval(L, "setmetatable(_G, nil)");
         return false;  // setting a global answers nothing
       },
       "Failed to set the global 'guarded': "},
  };
}

TEST_F(FailedRuns, AScriptOutOfMemoryIsLoggedAndItsMemoryGoesBackAtOnce) {
  TScratchDir dir;
  std::string consoleError;
  for (const TRoad& road : Roads(L, kHog, dir, door, consoleError)) {
    SCOPED_TRACE(road.how);
    TLogCapture log;
    const size_t before = TCappedAllocator::BytesInUse(L);
    const int top = lua_gettop(L);
    TCappedAllocator cap(L, kHeadroom);
    EXPECT_FALSE(road.run());
    EXPECT_EQ(lua_gettop(L), top);
    if (road.failedRecord.empty())
      EXPECT_EQ(consoleError, "not enough memory");
    else
      EXPECT_TRUE(log.HasError(road.failedRecord + "not enough memory", false))
          << (log.Records().empty() ? "" : log.Records()[0].text);
    EXPECT_LT(TCappedAllocator::BytesInUse(L), before + kSlack);
    // Under the same cap.
    EXPECT_TRUE(LuaDoString("after = string.rep('y', 1000)", "After"));
    EXPECT_EQ(Eval("return #after"), "1000");
  }
}

// Any other failure is logged and leaves the garbage to the collector's own
// pace: a handler that fails every frame pays no full collection. The
// collector is stopped, so only a full collection would run the finalizer.
TEST_F(FailedRuns, AnyOtherFailureRunsNoFullCollection) {
  TScratchDir dir;
  std::string consoleError;
  Eval("collectgarbage('stop')");
  for (const TRoad& road : Roads(L, "error('plain failure', 0)", dir, door, consoleError)) {
    SCOPED_TRACE(road.how);
    Eval("collected = false getmetatable(newproxy(true)).__gc = function() collected = true end");
    TLogCapture log;
    EXPECT_FALSE(road.run());
    if (road.failedRecord.empty())
      EXPECT_EQ(consoleError, "plain failure");
    else
      EXPECT_TRUE(log.HasError(road.failedRecord + "plain failure"));
    EXPECT_EQ(Eval("return collected"), "false");
  }
  Eval("collectgarbage('restart') collectgarbage() ");
  EXPECT_EQ(Eval("return collected"), "true") << "the finalizer stands for garbage a full collection takes";
}

}  // namespace
