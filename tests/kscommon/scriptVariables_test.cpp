// Script variables in savegames: which globals are written into the
// ScriptVariables table and in what form, the nesting limit and its warning,
// the table emptied around each save and restore, the round trip through a
// savegame stream, and what a restore refuses to set.
#include "kscommon/scripting/scriptVariables.h"

#include <algorithm>

#include "scriptFixture.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

class ScriptVariables : public TScriptTest {
 protected:
  // The objects of one level as "name:keyType:valueType=value" or
  // "name:keyType:5{...}", sorted by name, so a test does not depend on the
  // order of Lua's table iteration.
  static std::string Describe(const TObjectList& objects) {
    std::vector<std::string> parts;
    for (const TObjectHandle& object : objects) {
      std::string part = object.GetName().ToWx() + ":" + std::to_string(object.GetInt(ScriptVariableKeyType)) + ":" +
                         std::to_string(object.GetInt(ScriptVariableValueType));
      if (object.GetInt(ScriptVariableValueType) == kScriptTable) {
        TObjectList items;
        object.GetLinks(ScriptVariableItems, 0, items);
        part += "{" + Describe(items) + "}";
      } else {
        part += "=" + object.GetString(ScriptVariableValue);
      }
      parts.push_back(part);
    }
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
    return text;
  }
  std::string Saved() {
    TObjectList all, globals;
    project.GetTableObjects(eScriptVariables, &all, false);
    for (const TObjectHandle& object : all)
      if (object.GetBool(ScriptVariableIsGlobalVar)) globals.push_back(object);
    return Describe(globals);
  }
  int SavedObjectCount() const { return project.GetObjectCount(eScriptVariables); }

  // A global object as a damaged or crafted savegame may hold it.
  TObjectHandle AddSaved(const TObjectHandle& parent, const char* name, int keyType, int valueType,
                         const char* value) {
    TObjectHandle object = parent.IsEmpty() ? project.CreateObject(eScriptVariables, TObjectHandle(), -1)
                                            : project.CreateObject(eScriptVariables, parent, ScriptVariableItems);
    object.SetName(TUtf8String(name));
    object.SetInt(ScriptVariableKeyType, keyType, kWriteOnChange);
    object.SetInt(ScriptVariableValueType, valueType, kWriteOnChange);
    object.SetBool(ScriptVariableIsGlobalVar, parent.IsEmpty(), kWriteOnChange);
    object.SetString(ScriptVariableValue, value, kWriteOnChange);
    return object;
  }
};

TEST_F(ScriptVariables, KindsAndFormats) {
  const std::vector<TSnippet> rows = {
      {"flag = true; off = false", "flag:4:1=true off:4:1=false"},
      {"n = 0.1; third = 1/3; big = 1e15; neg = -7", "big:4:3=1e+15 n:4:3=0.1 neg:4:3=-7 third:4:3=0.33333333333333"},
      // Lua's "%.14g" at its edges: whole numbers up to 14 digits, the
      // first with an exponent, rounding to 14 digits, negative zero,
      // subnormals and infinities.
      {"big = 123456789012345; digits = 99999999999999; e14 = 1e14; negzero = 0 * -1; two53 = 2^53; "
       "tiny = 5e-324; frac = -1.5e-7; inf = math.huge; ninf = -math.huge",
       "big:4:3=1.2345678901234e+14 digits:4:3=99999999999999 e14:4:3=1e+14 frac:4:3=-1.5e-07 inf:4:3=inf "
       "negzero:4:3=-0 ninf:4:3=-inf tiny:4:3=4.9406564584125e-324 two53:4:3=9.007199254741e+15"},
      {"s = 'h\\195\\169llo'; bad = '\\255\\254'", "bad:4:4= s:4:4=h\xC3\xA9llo"},
      // Functions, object values, coroutines and sprites are not saved,
      // neither as globals nor inside a table.
      {"f = function() end; d = game; co = coroutine.create(f)", ""},
      {"t = {[2.7] = 'x', [-3.9] = 'y', a = 1, f = print, [true] = 1}", "t:4:5{-3:3:4=y 2:3:4=x a:4:3=1}"},
      {"tmp = {_temporary_ = false, a = 1}; keep = {}", "keep:4:5{}"},
      {"t = {inner = {_temporary_ = 1, a = 1}, b = 2}", "t:4:5{b:4:3=2}"},
      // The field is read as scripts read it: through __index.
      {"t = setmetatable({}, {__index = {_temporary_ = true}})", ""},
      // A table that refuses unknown fields is still saved.
      {"t = setmetatable({a = 1}, {__index = function() error('strict') end})", "t:4:5{a:4:3=1}"},
      // Built-in globals stay out even when a script changed them.
      {"print = 5; math = {pi = 3}; _G[1] = 'one'", "1:3:4=one"},
  };
  for (const TSnippet& row : rows) {
    Restart("");
    ASSERT_EQ(Eval(row.code), "") << row.code;
    SaveScriptVariables(project);
    EXPECT_EQ(Saved(), row.expected) << row.code;
  }
}

// What a savegame stores of the table, object by object in id order: id,
// order, parent, name, key and value types, value, the global mark and the
// ids of the items. The walk over the state and the objects' making must
// keep all of it, or savegames would change their bytes.
TEST_F(ScriptVariables, ObjectsKeepTheirIdsOrderAndTexts) {
  auto listing = [&] {
    TObjectList objects;
    project.GetTableObjects(eScriptVariables, &objects, false);
    std::string text;
    for (const TObjectHandle& object : objects) {
      text += std::to_string(object.GetObjectId().GetObjectId()) + ":" + std::to_string(object.GetOrder()) + ":" +
              std::to_string(object.GetParent().GetObjectId().GetObjectId()) + " " + object.GetName().CStr() + " " +
              std::to_string(object.GetInt(ScriptVariableKeyType)) + "/" +
              std::to_string(object.GetInt(ScriptVariableValueType)) + "=" +
              object.GetStringRef(ScriptVariableValue).CStr() + (object.GetBool(ScriptVariableIsGlobalVar) ? " g" : "");
      TObjectList items;
      object.GetLinks(ScriptVariableItems, 0, items);
      for (const TObjectHandle& item : items) text += " " + std::to_string(item.GetObjectId().GetObjectId());
      text += "; ";
    }
    return text;
  };
  const std::vector<TSnippet> rows = {
      {"t = {'a', 'b\\0c', true, {2.5}}",
       "1:0:-1 t 4/5= g 2 3 4 5; 2:0:1 1 3/4=a; 3:1:1 2 3/4=b; 4:2:1 3 3/1=true; 5:3:1 4 3/5= 6; 6:0:5 1 3/3=2.5; "},
      // Texts are kept up to a NUL, as every stored text; a built-in is
      // known by all its bytes.
      {"_G['k\\0ey'] = 'v\\0w'", "1:0:-1 k 4/4=v g; "},
      {"_G['print\\0x'] = 1", "1:0:-1 print 4/3=1 g; "},
      {"n = -2.5e-7", "1:0:-1 n 4/3=-2.5e-07 g; "},
  };
  for (const TSnippet& row : rows) {
    Restart("");
    ASSERT_EQ(Eval(row.code), "") << row.code;
    SaveScriptVariables(project);
    EXPECT_EQ(listing(), row.expected) << row.code;
    // A second save replaces the first one's objects with the same.
    SaveScriptVariables(project);
    EXPECT_EQ(listing(), row.expected) << row.code;
  }
}

TEST_F(ScriptVariables, NestingStopsAtTheTenthLevelWithOneWarning) {
  // deep holds nine tables below it: ten levels, the last one empty.
  ASSERT_EQ(Eval("deep = {}; local t = deep; for i = 2, 10 do t.next = {level = i}; t = t.next end; "
                 "loop = {}; loop.self = loop; flat = {1, 2}"),
            "");
  TLogCapture log;
  SaveScriptVariables(project);
  const std::string warning = "The whole lua table '%s' was not saved because there are more than 10 nested "
                              "levels. Either fix possible cyclic reference or use '_temporary_' field to avoid "
                              "table being stored in savegames.";
  for (const char* name : {"deep", "loop"}) {
    char text[400];
    std::snprintf(text, sizeof text, warning.c_str(), name);
    EXPECT_EQ(log.Count(LOG_WARNING, text), 1u) << name;
  }
  EXPECT_EQ(log.Count(LOG_WARNING), 2u);
  auto records = log.Records();
  EXPECT_STREQ(records.front().function, "TraverseTable");

  Restart("");
  RestoreScriptVariables(project);
  EXPECT_EQ(Eval("local n, t = 1, deep; while t.next do n = n + 1; t = t.next end; return n, t.level, next(t)"),
            "10, nil, nil");
  EXPECT_EQ(Eval("local n, t = 1, loop; while t.self do n = n + 1; t = t.self end; return n"), "10");
  EXPECT_EQ(Eval("return flat[1] + flat[2]"), "3");
}

// The limit is counted in levels, not in what the Lua stack holds: a save
// started deep inside script calls stores the same as one started from the
// engine.
TEST_F(ScriptVariables, TheLimitIsTheSameWhereverTheSaveStarts) {
  ASSERT_EQ(Eval("deep = {}; local t = deep; for i = 2, 9 do t.next = {}; t = t.next end"), "");
  SaveScriptVariables(project);
  const std::string fromEngine = Saved();
  lua_pushcfunction(L, [](lua_State* L) -> int {
    SaveScriptVariables(*GetScriptProject());
    (void)L;
    return 0;
  });
  lua_setglobal(L, "saveNow");
  TLogCapture log;
  ASSERT_EQ(Eval("local function dive(n, ...) if n == 0 then saveNow() else dive(n - 1, n, n, n, ...) end end; "
                 "dive(12)"),
            "");
  EXPECT_EQ(Saved(), fromEngine);
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
}

TEST_F(ScriptVariables, TheTableHoldsOnlyTheLastSave) {
  ASSERT_EQ(Eval("a = 1; b = {x = 1}"), "");
  SaveScriptVariables(project);
  const int count = SavedObjectCount();
  SaveScriptVariables(project);
  EXPECT_EQ(SavedObjectCount(), count);  // no growth from save to save

  // A restore empties it; a global deleted after the load stays deleted in
  // the next save.
  Restart("");
  RestoreScriptVariables(project);
  EXPECT_EQ(SavedObjectCount(), 0);
  EXPECT_EQ(Eval("return a, b.x"), "1, 1");
  ASSERT_EQ(Eval("a = nil"), "");
  SaveScriptVariables(project);
  EXPECT_EQ(Saved(), "b:4:5{x:4:3=1}");
}

TEST_F(ScriptVariables, RoundTripThroughASavegameStream) {
  ASSERT_EQ(Eval("n = 0.1; pi = math.pi; s = 'h\\195\\169'; yes = true; "
                 "t = {[2.7] = 'two', list = {10, 20, 30}, [-1] = false, deep = {deeper = {x = 'y'}}}; "
                 "_G['a b'] = 'spaced'; _G['level-2'] = true; _G[1] = 'one'; _G['\\255x'] = 'raw'"),
            "");
  SaveScriptVariables(project);
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameState(project, dir / "state.kbin"));
  project.ClearTable(eScriptVariables);
  ASSERT_TRUE(project.LoadSavegame(dir / "state.kbin", ""));

  Restart("");
  ASSERT_EQ(Eval("keptBefore = 'mine'; n = 5"), "");
  RestoreScriptVariables(project);
  EXPECT_EQ(Eval("return n == 0.1, pi == tonumber(string.format('%.14g', math.pi)), s, yes"),
            "true, true, \"h\xC3\xA9\", true");
  EXPECT_EQ(Eval("return t[2], t[2.7], t.list[3], #t.list, t[-1], t.deep.deeper.x"),
            "\"two\", nil, 30, 3, false, \"y\"");
  // Globals whose keys are no Lua names come back too; a number key as the
  // global named by its text, a key that is no UTF-8 with its own bytes.
  EXPECT_EQ(Eval("return _G['a b'], _G['level-2'], _G['1'], _G[1], _G['\\255x'], _G['']"),
            "\"spaced\", true, \"one\", nil, \"raw\", nil");
  // Restoring sets on top of what the state holds.
  EXPECT_EQ(Eval("return keptBefore"), "\"mine\"");
}

// A restore sets any global a script could have made, but never one the
// state was set up with; entries that do not convert are passed over, and
// numbers convert as Lua converts them.
TEST_F(ScriptVariables, RestoreRefusesBuiltInsAndWhatDoesNotConvert) {
  const TObjectHandle none;
  for (const char* name : {"print", "dofile", "os", "game", "end", "a b", "x;y", "1", "", "a.b"})
    AddSaved(none, name, kScriptString, kScriptString, "restored");
  AddSaved(none, "badNumber", kScriptString, kScriptNumber, "twelve");
  AddSaved(none, "badType", kScriptString, 6, "");
  TObjectHandle table = AddSaved(none, "t", kScriptString, kScriptTable, "");
  AddSaved(table, "notNumber", kScriptNumber, kScriptString, "dropped");
  AddSaved(table, "nan", kScriptNumber, kScriptString, "dropped");
  AddSaved(table, "7", kScriptNumber, kScriptString, "seven");
  AddSaved(table, "odd", 1, kScriptString, "dropped");
  AddSaved(table, "ok", kScriptString, kScriptBoolean, "yes");
  AddSaved(table, "0x3", kScriptNumber, kScriptString, "three");
  AddSaved(table, "hex", kScriptString, kScriptNumber, "0x10");
  AddSaved(table, "spaced", kScriptString, kScriptNumber, " 12 ");
  AddSaved(table, "plus", kScriptString, kScriptNumber, "+5");
  AddSaved(table, "huge", kScriptString, kScriptNumber, "1e400");
  AddSaved(table, "tail", kScriptString, kScriptNumber, "12abc");
  // An entry that links back to its table is read once.
  table.AddLink(ScriptVariableItems, table, false);

  TLogCapture log;
  RestoreScriptVariables(project);
  EXPECT_EQ(Eval("return type(print), type(dofile), type(os), type(game)"),
            "\"function\", \"function\", \"table\", \"userdata\"");
  EXPECT_EQ(Eval("return _G['end'], _G['a b'], _G['x;y'], _G['1'], _G[''], _G['a.b']"),
            "\"restored\", \"restored\", \"restored\", \"restored\", \"restored\", \"restored\"");
  EXPECT_EQ(Eval("return _G[1], badNumber, badType"), "nil, nil, nil");
  EXPECT_EQ(Eval("return t"), "{3=\"three\",7=\"seven\",hex=16,huge=inf,ok=false,plus=5,spaced=12}");
  EXPECT_EQ(log.Count(LOG_ERROR), 0u);
}

// A script that guards its globals sees the restore's writes; a refusal
// costs only that one global.
TEST_F(ScriptVariables, GuardedGlobals) {
  ASSERT_EQ(Eval("a = 1; b = 2"), "");
  SaveScriptVariables(project);
  Restart("");
  ASSERT_EQ(Eval("setmetatable(_G, {__newindex = function(t, k, v) if k == 'a' then error('locked') end "
                 "rawset(t, k, v) end})"),
            "");
  TLogCapture log;
  RestoreScriptVariables(project);
  EXPECT_EQ(Eval("return a, b"), "nil, 2");
  EXPECT_TRUE(log.HasWarning("The script variable 'a' could not be restored"));
}

}  // namespace
