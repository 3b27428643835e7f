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

TEST_F(FailedRuns, AScriptOutOfMemoryIsLoggedAndItsMemoryGoesBackAtOnce) {
  TScratchDir dir;
  const std::filesystem::path hogFile = dir.Path() / "hog.lua";
  WriteBytes(hogFile, std::vector<uint8_t>(kHog, kHog + std::strlen(kHog)));
  Eval(std::string("function hog() ") + kHog + " end");
  std::string consoleError;

  struct TEntry {
    const char* how;
    std::function<bool()> run;
    // The error record, or for the console the error it answers.
    std::string error;
  };
  const std::vector<TEntry> entries = {
      {"a named script", [] { return LuaDoString(kHog, "Hog"); }, "Script 'Hog' failed: not enough memory"},
      {"a plain text", [] { return LuaDoString(kHog, ""); }, "Failed to run string in Lua: not enough memory"},
      {"a function call",
       [] {
         std::vector<TArgValue> results;
         return LuaExecuteFunction("hog", {}, results);
       },
       "Failed to execute hook function 'hog': not enough memory"},
      {"a file", [&] { return LuaDoFile(hogFile); },
       "Failed to load and run file '" + hogFile.string() + "' in Lua: not enough memory"},
      {"a console chunk", [&] { return LuaRunConsoleChunk(kHog, consoleError); }, ""},
      {"a global set through the script's metamethod",
       [&] {
         Eval(std::string("setmetatable(_G, {__newindex = function() ") + kHog + " end})");
         LuaSetGlobalObject("guarded", door);
         Eval("setmetatable(_G, nil)");
         return false;  // setting a global answers nothing
       },
       "Failed to set the global 'guarded': not enough memory"},
  };
  for (const TEntry& entry : entries) {
    SCOPED_TRACE(entry.how);
    TLogCapture log;
    const size_t before = TCappedAllocator::BytesInUse(L);
    const int top = lua_gettop(L);
    TCappedAllocator cap(L, kHeadroom);
    EXPECT_FALSE(entry.run());
    EXPECT_EQ(lua_gettop(L), top);
    if (entry.error.empty())
      EXPECT_EQ(consoleError, "not enough memory");
    else
      EXPECT_TRUE(log.HasError(entry.error, false)) << (log.Records().empty() ? "" : log.Records()[0].text);
    EXPECT_LT(TCappedAllocator::BytesInUse(L), before + kSlack);
    // Under the same cap.
    EXPECT_TRUE(LuaDoString("after = string.rep('y', 1000)", "After"));
    EXPECT_EQ(Eval("return #after"), "1000");
  }
}

}  // namespace
