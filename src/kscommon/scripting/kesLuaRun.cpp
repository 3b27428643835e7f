// Running script texts and files. Loading and calling are protected, so no
// Lua error leaves these functions; each run ends with the stack as it was,
// and a failed one with a full collection (luaFailedRun.h).
#include <lua.hpp>

#include "baselib/composedfileManager.h"
#include "baselib/log.h"
#include "baselib/memfile.h"
#include "baselib/stopwatch.h"
#include "datastruct/kestrovane.h"
#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/luaFailedRun.h"

// Records name the operation (KS_LOG_AS), as scripts' authors know it.
namespace {

// Runs longer than this are reported.
constexpr int kSlowScriptMs = 20;
constexpr size_t kExcerptCharacters = 120;

void ReportFailedRun(const std::string& error, const std::string& text) {
  KS_LOG_AS(LOG_ERROR, "LuaDoString", "Failed to run string in Lua: %s", error.c_str());
  KS_LOG_AS(LOG_ERROR, "LuaDoString", "String content: %s", text.c_str());
}

// A named script that loaded but failed: its name, Lua's message and,
// after an error the script raised, the traceback.
void ReportFailedNamedRun(const std::string& error, const std::string& chunkName) {
  KS_LOG_AS(LOG_ERROR, "LuaDoString", "Script '%s' failed: %s", chunkName.c_str(), error.c_str());
}

void ReportSlowRun(const std::string& text, int elapsedMs) {
  if (elapsedMs > kSlowScriptMs)
    KS_LOG_AS(LOG_MESSAGE, "LuaDoString", "Script %s took %ld ms", GetScriptExcerpt(text).c_str(),
              static_cast<long>(elapsedMs));
}

}  // namespace

bool TKesLua::DoString(const std::string& text, const std::string& chunkName) {
  if (!L_) return false;
  // Outside the player's run-time mode (tools, the editor) texts run plainly.
  if (TKestrovane::GetNoNamesFlag() && !chunkName.empty()) return RunNamed(text, chunkName);
  return RunPlain(text);
}

bool TKesLua::RunNamed(const std::string& text, const std::string& chunkName) {
  TStopwatch watch;
  int top = lua_gettop(L_);
  int handler = PushErrorHandler(L_);
  // The text is the chunk, named for the script: line numbers in messages
  // and tracebacks are the script's own.
  int status = luaL_loadbuffer(L_, text.data(), text.size(), chunkName.c_str());
  if (status == 0) status = lua_pcall(L_, 0, 0, handler);
  if (status != 0) {
    const std::string error = FinishFailedRun(L_, status);
    if (status == LUA_ERRSYNTAX)
      ReportFailedRun(error, text);
    else
      ReportFailedNamedRun(error, chunkName);
  }
  lua_settop(L_, top);
  ReportSlowRun(text, watch.Elapsed());
  return status == 0;
}

bool TKesLua::RunPlain(const std::string& text) {
  int top = lua_gettop(L_);
  // Like loadstring: the text names its own chunk.
  int status = luaL_loadbuffer(L_, text.data(), text.size(), text.c_str());
  if (status == 0) status = lua_pcall(L_, 0, LUA_MULTRET, 0);
  if (status != 0) ReportFailedRun(FinishFailedRun(L_, status), text);
  // What the chunk answered goes too: a run leaves the stack as it found it.
  lua_settop(L_, top);
  return status == 0;
}

bool TKesLua::RunConsoleChunk(const std::string& text, std::string& error) {
  error.clear();
  if (!L_) return false;
  int top = lua_gettop(L_);
  int status = luaL_loadbuffer(L_, text.data(), text.size(), text.c_str());
  if (status == 0) status = lua_pcall(L_, 0, 0, 0);
  if (status != 0) error = FinishFailedRun(L_, status);
  lua_settop(L_, top);
  return status == 0;
}

int64_t TKesLua::GetMemoryInUse() { return L_ ? static_cast<int64_t>(lua_gc(L_, LUA_GCCOUNT, 0)) * 1024 : 0; }

bool TKesLua::DoStringTimed(const std::string& text) {
  if (!L_) return false;
  TStopwatch watch;
  bool succeeded = RunPlain(text);
  ReportSlowRun(text, watch.Elapsed());
  return succeeded;
}

bool TKesLua::DoFile(const std::filesystem::path& file) {
  if (!L_) return false;
  std::string path = file.string();
  TMemoryFile contents;
  if (!TComposedFileManager::GetMemoryFile(contents, path)) {
    KS_LOG_AS(LOG_ERROR, "LuaDoFile", "Failed to load and run file '%s' in Lua: cannot open %s", path.c_str(),
              path.c_str());
    return false;
  }
  int top = lua_gettop(L_);
  std::string chunkName = "@" + path;
  const char* bytes = reinterpret_cast<const char*>(contents.Data());
  int status = luaL_loadbuffer(L_, bytes ? bytes : "", static_cast<size_t>(contents.GetLength()), chunkName.c_str());
  if (status == 0) status = lua_pcall(L_, 0, LUA_MULTRET, 0);
  if (status != 0)
    KS_LOG_AS(LOG_ERROR, "LuaDoFile", "Failed to load and run file '%s' in Lua: %s", path.c_str(),
              FinishFailedRun(L_, status).c_str());
  lua_settop(L_, top);
  return status == 0;
}

std::string GetScriptExcerpt(const std::string& text) {
  // Cut after 120 characters, not bytes, so no character is split.
  size_t end = 0;
  for (size_t characters = 0; end < text.size() && characters < kExcerptCharacters; ++characters) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  std::string excerpt;
  excerpt.reserve(end);
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\\' && i + 1 < end && text[i + 1] == 'n') {
      excerpt += ' ';
      ++i;
    } else {
      excerpt += text[i];
    }
  }
  return excerpt;
}
