// The script state: what scripts find in it, print into the log, script
// texts with their error and timing messages, calls of script functions
// with typed arguments and checked results, and the built-in modules.
#include "kscommon/scripting/kesLua.h"

#include "kscommon/scripting/argValue.h"
#include "baselib/xmlNames.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/scratch_dir.h"
#include "scriptFixture.h"

namespace {

// Keeps the texts of records at exactly this level, in the order they were logged.
std::vector<std::string> Texts(const TLogCapture& log, int level) {
  std::vector<std::string> texts;
  for (const TLogRecord& record : log.Records())
    if (record.level == level) texts.push_back(record.text);
  return texts;
}

class LuaState : public TScriptTest {};

TEST_F(LuaState, GlobalsOfANewState) {
  // Each row returns several globals, so one Eval checks a group. The V constants carry XML name
  // ids and the e constants enumeration values.
  const std::vector<TSnippet> rows = {
      {"return VScenes, VButtonType, VFontShadowOffset", "101, 297, 778"},
      {"return eGame, eCharacters, eScenes, eScriptVariables, eModels", "-1, 0, 4, 34, 35"},
      {"return eTransparencyAlpha, eAtEndOfScene, eButtonGive, eTunnelEffect, eAlignCenteredWithLeftPos",
       "2, 32, 2, 7, 5"},
      {"return eEvtMouseMove, eEvtMouseWheelDown, eGlobalVolume, eScriptTypeDefinition", "1, 13, 4, 1"},
      {"return type(eFadeNo), DIVIDING_POINT", "\"number\", {x=-10000,y=-10000}"},
      {"return localAppDir, game:getId(), emptyObject:isEmpty()", "nil, {id=1,tableId=-1}, true"},
      {"return type(string), type(io), type(os), type(debug), type(package.loadlib), type(createSprite)",
       "\"table\", \"table\", \"table\", \"table\", \"function\", \"function\""},
  };
  for (const TSnippet& row : rows) EXPECT_EQ(Eval(row.code), row.expected) << row.code;

  // The root element (100) and the end marker (779) get no constant.
  for (int id : {100, 779}) EXPECT_EQ(Eval("return V" + TXMLNames::GetXMLName(id)), "nil") << id;
  // 113 enumeration names in 20 groups, and the 37 table constants.
  EXPECT_EQ(Eval("local n = 0 for k, v in pairs(_G) do if type(v) == 'number' and k:sub(1, 1) == 'e' then "
                 "n = n + 1 end end return n"),
            "150");
}

TEST_F(LuaState, TheUserDirectoryIsOffered) {
  // Restart builds a new state with this directory; the default state offers none, as the nil in
  // the first test shows.
  Restart("/home/player/.local/share/Maker/Game/");
  EXPECT_EQ(Eval("return localAppDir"), "\"/home/player/.local/share/Maker/Game/\"");
}

TEST_F(LuaState, BuiltinGlobals) {
  for (const char* name : {"print", "game", "emptyObject", "DIVIDING_POINT", "VScenes", "eModels", "createSprite",
                           "string", "eEvtMouseMove"})
    EXPECT_TRUE(IsBuiltinGlobal(name)) << name;
  // localAppDir is set by the state, yet it does not count as built-in.
  EXPECT_FALSE(IsBuiltinGlobal("localAppDir"));
  Eval("myCounter = 1");
  EXPECT_FALSE(IsBuiltinGlobal("myCounter"));
  // RecordBuiltinGlobals takes every global present now as built-in, so the script's own myCounter
  // counts from here on.
  RecordBuiltinGlobals();
  EXPECT_TRUE(IsBuiltinGlobal("myCounter"));
}

TEST_F(LuaState, PrintGoesToTheLog) {
  TLogCapture log;
  // Each print call gives one record. The arguments pass through tostring and are joined by tabs,
  // print() gives an empty text, and game prints as " (-1,1)" with its leading space.
  Eval("print() print('a', nil, 3) print(true, game)");
  auto records = log.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, "");
  EXPECT_EQ(records[1].text, "a\tnil\t3");
  EXPECT_EQ(records[2].text, "true\t (-1,1)");
  for (const TLogRecord& record : records) {
    EXPECT_EQ(record.level, LOG_MESSAGE);
    EXPECT_STREQ(record.function, "LuaPrintFinished");
  }
  log.Clear();
  // A __tostring that returns a table raises in the script, Eval answers the error, and the outer
  // print logs nothing.
  EXPECT_EQ(Eval("local t = setmetatable({}, {__tostring = function() return {} end}) print('x', t)"),
            "error: snippet:1: 'tostring' must return a string to 'print'");
  // A print inside a __tostring keeps its own record; the outer one follows whole.
  Eval("local t = setmetatable({}, {__tostring = function() print('inner') return 'outer' end}) print('a', t)");
  EXPECT_EQ(Texts(log, LOG_MESSAGE), (std::vector<std::string>{"inner", "a\touter"}));
  // Above the new maximum level, message records are not captured, so the count stays at 2.
  Log::SetMaxLevel(LOG_WARNING);
  Eval("print('hidden')");
  EXPECT_EQ(Texts(log, LOG_MESSAGE).size(), 2u);
}

// A script function that moves the fixed clock, standing for a slow script.
TFixedClock* theClock = nullptr;
// The first script argument is read as milliseconds, and the function returns no values.
int Advance(lua_State* L) {
  theClock->Advance(static_cast<int64_t>(lua_tonumber(L, 1)));
  return 0;
}

// The player's run-time mode, on a clock that moves only when a script
// calls advance(ms), so no run is slow by accident.
class NamedScripts : public LuaState {
 protected:
  NamedScripts() {
    // The flag switches on the run-time mode for these tests; the destructor turns it off, so
    // later tests run plainly again.
    TKestrovane::SetNoNamesFlag(true);
    // Advance is a plain C function, so it reaches the clock through this global.
    theClock = &clock;
    lua_register(L, "advance", Advance);
  }
  ~NamedScripts() override {
    theClock = nullptr;
    TKestrovane::SetNoNamesFlag(false);
  }
  TFixedClock clock;
};

TEST_F(NamedScripts, ASyntaxErrorIsLoggedWithTheText) {
  TLogCapture log;
  int top = lua_gettop(L);
  // A load error gives two records: Lua's message with the chunk named Broken, then the whole
  // text.
  EXPECT_FALSE(LuaDoString("x = = 1", "Broken"));
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(Texts(log, LOG_ERROR),
            (std::vector<std::string>{"Failed to run string in Lua: [string \"Broken\"]:1: unexpected symbol near '='",
                                      "String content: x = = 1"}));
  EXPECT_STREQ(log.Records()[0].function, "LuaDoString");
}

// A named script that fails while it runs gets one error record: its name,
// Lua's message at the script's own line and, for an error it raised, a
// traceback from there. What the script did to print and debug.traceback
// takes no part in it.
TEST_F(NamedScripts, RunTimeErrorsAreLoggedAsErrorsAtTheScriptsOwnLines) {
  struct TRow {
    const char* name;
    const char* text;
    // The start of the record.
    const char* message;
    // A line of the traceback.
    const char* traceback;
  };
  const std::vector<TRow> rows = {
      {"Boom", "local x = 1\nx = x + 1\nerror('boom')", "Script 'Boom' failed: [string \"Boom\"]:3: boom",
       "\n\t[string \"Boom\"]:3: in main chunk"},
      {"Index", "local t\n\nreturn t.field",
       "Script 'Index' failed: [string \"Index\"]:3: attempt to index local 't' (a nil value)",
       "\n\t[string \"Index\"]:3: in main chunk"},
      {"Table", "\nerror({})", "Script 'Table' failed: (error object is a table value)",
       "\n\t[string \"Table\"]:2: in main chunk"},
      {"Deep", "local function deeper() return 1 + deeper() end\ndeeper()",
       "Script 'Deep' failed: [string \"Deep\"]:1: stack overflow", "\n\t[string \"Deep\"]:2: in main chunk"},
      {"Replacing",
       "print = function() printed = true end\n"
       "debug.traceback = function() traced = true return 'replaced' end\n"
       "error('still logged')",
       "Script 'Replacing' failed: [string \"Replacing\"]:3: still logged",
       "\n\t[string \"Replacing\"]:3: in main chunk"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    TLogCapture log;
    int top = lua_gettop(L);
    EXPECT_FALSE(LuaDoString(row.text, row.name));
    EXPECT_EQ(lua_gettop(L), top);
    auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, LOG_ERROR);
    EXPECT_STREQ(records[0].function, "LuaDoString");
    // rfind from position 0 matches only at the start, so this checks that the record begins with
    // the message.
    EXPECT_EQ(records[0].text.rfind(row.message, 0), 0u) << records[0].text;
    EXPECT_NE(records[0].text.find("\nstack traceback:\n"), std::string::npos) << records[0].text;
    EXPECT_NE(records[0].text.find(row.traceback), std::string::npos) << records[0].text;
  }
  // Both are nil because the replaced print and debug.traceback were never called.
  EXPECT_EQ(Eval("return printed, traced"), "nil, nil");
  // After the failures the state still runs a named script, exactly once.
  EXPECT_TRUE(LuaDoString("ran = (ran or 0) + 1", "Fine"));
  EXPECT_EQ(Eval("return ran"), "1");
}

TEST_F(NamedScripts, SlowScriptsAreReported) {
  TLogCapture log;
  // 20 ms is not reported and 21 ms is, so only runs longer than 20 ms are.
  LuaDoString("advance(20)", "Quick");
  EXPECT_TRUE(Texts(log, LOG_MESSAGE).empty());
  LuaDoString("advance(21)", "Slow");
  EXPECT_EQ(Texts(log, LOG_MESSAGE), (std::vector<std::string>{"Script advance(21) took 21 ms"}));
  log.Clear();
  // In the Lua text "\\n" is a backslash and an n, two characters inside a comment, not a line
  // break.
  std::string longText = "advance(30) -- \\n" + std::string(200, 'x');
  LuaDoString(longText, "Long");
  // 120 characters of the text, the escaped line break (two of them) shown as one blank.
  std::string expected = "advance(30) --  " + std::string(120 - 17, 'x');
  EXPECT_EQ(Texts(log, LOG_MESSAGE), (std::vector<std::string>{"Script " + expected + " took 30 ms"}));
  // Texts without a name are not timed.
  log.Clear();
  LuaDoString("advance(50)", "");
  EXPECT_TRUE(Texts(log, LOG_MESSAGE).empty());
}

TEST_F(LuaState, ExcerptsCutCharactersNotBytes) {
  std::string text(119, 'a');
  text += "\xc3\xa4\xc3\xa4";  // two two-byte characters
  // 119 a and two two-byte characters make 121 characters. The excerpt keeps 120, so it ends after
  // the first ä, never in the middle of one.
  EXPECT_EQ(GetScriptExcerpt(text), std::string(119, 'a') + "\xc3\xa4");
  // An escaped "\n" becomes a blank, while a real line break stays.
  EXPECT_EQ(GetScriptExcerpt("a\\nb\nc"), "a b\nc");
}

TEST_F(LuaState, PlainTextsLeaveTheStackAsTheyFoundIt) {
  TLogCapture log;
  int top = lua_gettop(L);
  // The returned values are popped.
  EXPECT_TRUE(LuaDoString("return {1}, 2", ""));
  EXPECT_EQ(lua_gettop(L), top);
  // An unnamed text serves as its own chunk name, and its error gives two records: the message and
  // the content.
  EXPECT_FALSE(LuaDoString("error('plain')", ""));
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(Texts(log, LOG_ERROR),
            (std::vector<std::string>{"Failed to run string in Lua: [string \"error('plain')\"]:1: plain",
                                      "String content: error('plain')"}));
  // Outside the player's run-time mode a named text runs plainly too.
  log.Clear();
  // A named text outside run-time mode gets these two records, not the single one with a
  // traceback.
  EXPECT_FALSE(LuaDoString("error('x')", "Named"));
  EXPECT_EQ(Texts(log, LOG_ERROR).size(), 2u);
  // With only the text, the call runs unnamed and still leaves the stack as it found it.
  EXPECT_TRUE(LuaDoString("return 1"));
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaState, ConsoleChunksAnswerTheirErrorInsteadOfLoggingIt) {
  TLogCapture log;
  const int top = lua_gettop(L);
  std::string error = "stale";
  // A success empties error, overwriting "stale".
  EXPECT_TRUE(LuaRunConsoleChunk("consoleValue = 6 * 7 return 1", error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(Eval("return consoleValue"), "42");
  // Compile and run errors land in error, with the chunk named by the text, and nothing is logged.
  EXPECT_FALSE(LuaRunConsoleChunk("x y", error));
  EXPECT_EQ(error, "[string \"x y\"]:1: '=' expected near 'y'");
  EXPECT_FALSE(LuaRunConsoleChunk("error('boom')", error));
  EXPECT_EQ(error, "[string \"error('boom')\"]:1: boom");
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_TRUE(Texts(log, LOG_ERROR).empty());
  // The memory chart's share of the state: its whole kilobytes.
  const int64_t bytes = LuaMemoryInUse();
  EXPECT_GT(bytes, 0);
  EXPECT_EQ(bytes % 1024, 0);
  EXPECT_EQ(bytes / 1024, lua_gc(L, LUA_GCCOUNT, 0));
}

TEST_F(LuaState, FilesRunThroughTheContainerManager) {
  TLogCapture log;
  TScratchDir dir;
  auto write = [](const std::filesystem::path& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  };
  write(dir.Path() / "defs.lua", "fromFile = 42\nreturn 1, 2");
  int top = lua_gettop(L);
  // The file's two return values do not stay on the stack.
  EXPECT_TRUE(LuaDoFile(dir.Path() / "defs.lua"));
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(Eval("return fromFile"), "42");
  // A missing file fails too; only the bad file's message is checked below.
  EXPECT_FALSE(LuaDoFile(dir.Path() / "missing.lua"));
  write(dir.Path() / "bad.lua", "if then");
  EXPECT_FALSE(LuaDoFile(dir.Path() / "bad.lua"));
  // The path appears twice: in the prefix and as Lua's chunk name inside the message.
  EXPECT_TRUE(log.HasError("Failed to load and run file '" + (dir.Path() / "bad.lua").string() + "' in Lua: " +
                           (dir.Path() / "bad.lua").string() + ":1: unexpected symbol near 'then'"));
}

// Calls a script function with typed arguments and declared results.
struct TCallResult {
  bool ok;
  std::vector<TArgValue> results;
};
// Each declared kind presets one result slot. The number of slots is how many results the call
// expects, and LuaExecuteFunction fills them in place.
TCallResult CallWith(const std::string& name, const std::vector<TArgValue>& arguments, std::vector<int> kinds) {
  TCallResult call;
  for (int kind : kinds) call.results.emplace_back().SetKind(kind);
  call.ok = LuaExecuteFunction(name, arguments, call.results);
  return call;
}

TEST_F(LuaState, FunctionsGetTypedArguments) {
  Eval("function describe(b, i, f, p, r, s, path, o) "
       "  return string.format('%s %d %.2f %d,%d %s %s %s', tostring(b), i, f, p.x + p.y, r.width, s, path, "
       "                       o:getName()) "
       "end");
  std::vector<TArgValue> arguments(8);
  arguments[0].SetBool(true);
  arguments[1].SetInt(-7);
  arguments[2].SetFloat(0.1);
  arguments[3].SetPoint({3, 4});
  arguments[4].SetRect({0, 0, 640, 480});
  arguments[5].SetString("text");
  arguments[6].SetPath("kespath:a/b.ogg");
  arguments[7].SetLink(door);
  // Traced through: p.x + p.y = 3 + 4 = 7, r.width is 640, 0.1 prints as 0.10, and the path
  // reaches the script without its "kespath:" prefix.
  TCallResult call = CallWith("describe", arguments, {kArgString});
  EXPECT_TRUE(call.ok);
  EXPECT_EQ(call.results[0].GetString(), "true -7 0.10 7,640 text a/b.ogg Door");

  // A kind that cannot be pushed ends the call before anything runs.
  Eval("called = false function mark() called = true end");
  std::vector<TArgValue> sprite(1);
  // A sprite argument makes the call fail before mark runs, and the stack stays as it was.
  sprite[0].SetSprite(TSprite());
  int top = lua_gettop(L);
  EXPECT_FALSE(CallWith("mark", sprite, {}).ok);
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(Eval("return called"), "false");
}

TEST_F(LuaState, ResultsAreCheckedByKind) {
  Eval("function give(...) return ... end "
       "function twelve() return '12' end "
       "function yes() return true end "
       "function pair(a, b) return a, b end "
       "function halfPoint() return {x=1} end "
       "function point() return {x=1.5, y=2} end "
       "function rect() return {x=1, y=2, width=3, height=4} end "
       "function number() return 5 end "
       "function object() return game end "
       "function nothing() end");
  TLogCapture log;
  struct TRow {
    const char* function;
    std::vector<int> kinds;
    bool ok;
    std::vector<std::string> errors;
  };
  // "twelve" shows a numeric string read as an int, and "number" shows 5 accepted as text.
  // "halfPoint" lacks y and is refused, a missing result counts as the wrong kind, and a sprite
  // result fails with no record. No declared kinds accepts any returns.
  const std::vector<TRow> rows = {
      {"twelve", {kArgInt}, true, {}},
      {"yes", {kArgInt}, false, {"Function 'yes' must return a number value"}},
      {"number", {kArgBool}, false, {"Function 'number' must return a boolean value"}},
      {"number", {kArgString}, true, {}},
      {"yes", {kArgString}, false, {"Function 'yes' must return a string value"}},
      {"halfPoint", {kArgPoint}, false, {"Function 'halfPoint' must return a table (with x,y values)"}},
      {"point", {kArgPoint}, true, {}},
      {"point", {kArgRect}, false, {"Function 'point' must return a table (with x,y,width,height values)"}},
      {"rect", {kArgRect}, true, {}},
      {"number", {kArgLink}, false, {"Function 'number' must return a kestrovane object"}},
      {"object", {kArgLink}, true, {}},
      {"nothing", {kArgBool}, false, {"Function 'nothing' must return a boolean value"}},
      {"number", {kArgSprite}, false, {}},
      {"number", {}, true, {}},
      {"missing", {kArgInt}, false, {"Failed to execute hook function 'missing': attempt to call a nil value"}},
      {"VScenes", {}, false, {"Failed to execute hook function 'VScenes': attempt to call a number value"}},
  };
  for (const TRow& row : rows) {
    log.Clear();
    int top = lua_gettop(L);
    EXPECT_EQ(CallWith(row.function, {}, row.kinds).ok, row.ok) << row.function;
    // Whether the call fails or succeeds, the stack is left at its height.
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(Texts(log, LOG_ERROR), row.errors) << row.function;
    for (const TLogRecord& record : log.Records()) EXPECT_STREQ(record.function, "LuaExecuteFunction");
  }
  EXPECT_EQ(CallWith("twelve", {}, {kArgInt}).results[0].GetInt(), 12);
  // point's x of 1.5 comes back as 1.
  EXPECT_EQ(CallWith("point", {}, {kArgPoint}).results[0].GetPoint(), (TPoint{1, 2}));
  EXPECT_TRUE(CallWith("object", {}, {kArgLink}).results[0].GetLink() == game);
  EXPECT_EQ(CallWith("yes", {}, {kArgInt}).results[0].GetInt(), 0);  // the declared value stays

  std::vector<TArgValue> arguments(2);
  arguments[0].SetBool(true);
  arguments[1].SetInt(5);
  // pair returns its arguments in order, matching the declared kinds.
  TCallResult both = CallWith("pair", arguments, {kArgBool, kArgInt});
  EXPECT_TRUE(both.ok);
  EXPECT_TRUE(both.results[0].GetBool());
  EXPECT_EQ(both.results[1].GetInt(), 5);
  // Swapped, neither result matches, and each mismatch gets its own record with the result's
  // position.
  std::swap(arguments[0], arguments[1]);
  log.Clear();
  EXPECT_FALSE(CallWith("pair", arguments, {kArgBool, kArgInt}).ok);
  EXPECT_EQ(Texts(log, LOG_ERROR),
            (std::vector<std::string>{"Function 'pair' must return a boolean value as 1. return value",
                                      "Function 'pair' must return a number value as 2. return value"}));
}

TEST_F(LuaState, ErrorsOfHooksAreCaughtAndLogged) {
  TLogCapture log;
  Eval("function hook(o) error('hook failed for ' .. o:getName()) end");
  std::vector<TArgValue> arguments(1);
  arguments[0].SetLink(door);
  std::vector<TArgValue> results;
  EXPECT_FALSE(LuaExecuteFunction("hook", arguments, results));
  // The hook's own error, with its chunk and line, is carried in the record.
  EXPECT_TRUE(log.HasError("Failed to execute hook function 'hook': snippet:1: hook failed for Door", false));
  // A script that guards its globals cannot break the calls.
  log.Clear();
  // From here on, any read of an unset global and any write of a new one raises.
  Eval("setmetatable(_G, {__index = function(t, k) error('undefined ' .. k) end, "
       "__newindex = function(t, k) error('read-only ' .. k) end})");
  // Looking up "absent" goes through __index and raises; the call catches the error and logs it.
  EXPECT_FALSE(LuaExecuteFunction("absent", {}, results));
  EXPECT_TRUE(log.HasError("undefined absent"));
  // Setting a new global hits __newindex, and the error is logged rather than passed to the
  // caller.
  LuaSetGlobalObject("currentAction", door);
  EXPECT_TRUE(log.HasError("read-only currentAction"));
  // The handler lookup raises the same way, making the third error.
  LuaCallEventHandler("absent", &door);
  EXPECT_EQ(log.Count(LOG_ERROR), 3u);
}

TEST_F(LuaState, EventHandlersAndGlobalObjects) {
  // Each call appends the object's name, or 'nil' when the handler got nil.
  Eval("seen = {} function onEvent(o) seen[#seen + 1] = o == nil and 'nil' or o:getName() end");
  LuaCallEventHandler("onEvent", &door);
  // nullptr reaches the handler as nil, while an empty handle arrives as an object whose name is
  // empty.
  LuaCallEventHandler("onEvent", nullptr);
  TObjectHandle none;
  LuaCallEventHandler("onEvent", &none);
  LuaCallEventHandler("", &door);  // no name: nothing is called
  EXPECT_EQ(Eval("return seen"), "{1=\"Door\",2=\"nil\",3=\"\"}");
  LuaSetGlobalObject("currentAction", window);
  // tostring of an object gives its name and id; an empty handle gives "---Empty---".
  EXPECT_EQ(Eval("return tostring(currentAction)"), "\"Window (6,13)\"");
  LuaSetGlobalObject("currentAction", TObjectHandle());
  EXPECT_EQ(Eval("return tostring(currentAction)"), "\"---Empty---\"");
}

TEST_F(LuaState, StateIsTheInstalledHostOnlyWhileItLives) {
  // While the state lives, it is the installed script services.
  EXPECT_EQ(GetScriptServices(), GetKesLua());
  EXPECT_TRUE(LuaDoString("x = 1", "Named"));
  CloseLua();
  EXPECT_EQ(GetScriptServices(), nullptr);
  EXPECT_EQ(GetLuaState(), nullptr);
  // After closing, these calls answer false.
  EXPECT_FALSE(LuaDoString("x = 1", "Named"));
  std::vector<TArgValue> results;
  EXPECT_FALSE(LuaExecuteFunction("print", {}, results));
  EXPECT_FALSE(IsBuiltinGlobal("print"));
}

TEST_F(LuaState, SocketModulesArePreloadedAndTheDebuggerIsNot) {
  // Socket modules load only on require, and require('socket') gives the same table as
  // socket.core.
  const std::vector<TSnippet> rows = {
      {"return package.loaded.socket", "nil"},
      {"local s = require('socket') return type(s.gettime), s == require('socket.core')", "\"function\", true"},
      {"return require('socket.url').escape('a b')", "\"a%20b\""},
      {"return type(require('socket.http').request), type(require('socket.smtp').send)", "\"function\", \"function\""},
      {"return type(require('socket.ftp').get), type(require('socket.tp').connect)", "\"function\", \"function\""},
      {"return type(require('mime').b64), type(require('ltn12').sink)", "\"function\", \"table\""},
  };
  for (const TSnippet& row : rows) EXPECT_EQ(Eval(row.code), row.expected) << row.code;
  // The debugger module is not preloaded, so require raises and Eval answers the error text.
  std::string missing = Eval("return require('mobdebug')");
  EXPECT_EQ(missing.rfind("error: snippet:1: module 'mobdebug' not found:", 0), 0u) << missing;
}

}  // namespace
