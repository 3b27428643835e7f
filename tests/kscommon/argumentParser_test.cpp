// The argument parser, through a real command call: what the command is
// given for each way a script may call it, and the message and Lua error of
// each call that does not fit the syntax.
#include "kscommon/scripting/argumentParser.h"

#include "commandProbe.h"
#include "scriptFixture.h"

namespace {

class ArgParser : public TScriptTest {
 protected:
  ArgParser() { DefineObjects(); }
  ~ArgParser() override {
    // Collect first, so a command that only Lua garbage still holds is freed before the live count
    // is checked; otherwise a leak check would fail on objects that are merely waiting for
    // collection.
    lua_gc(L, LUA_GCCOLLECT, 0);
    // Every command the probe made during the test must be gone by now, whether the call
    // succeeded, was refused or raised a Lua error.
    EXPECT_EQ(Probe().live, 0);
    // The probe state outlives a test and is assigned through the reference Probe() returns, so it
    // is reset here before the next test starts.
    Probe() = TProbeState();
  }
};

using TDeclare = std::function<void(TArgSyntax&)>;

// The bool given to AddArg marks the argument as mandatory. kOptionalString passes false, which is
// why "probe()" is accepted for it.
const TDeclare kOneInt = [](TArgSyntax& s) { s.AddArg(kArgInt, true); };
const TDeclare kOneString = [](TArgSyntax& s) { s.AddArg(kArgString, true); };
const TDeclare kOptionalString = [](TArgSyntax& s) { s.AddArg(kArgString, false); };
const TDeclare kAny = [](TArgSyntax& s) { s.AddArg(kArgAny, true); };
const TDeclare kObject = [](TArgSyntax& s) { s.AddArg(kArgLink, true); };
const TDeclare kIntList = [](TArgSyntax& s) { s.AddArg(kArgIntList, true); };
const TDeclare kPoint = [](TArgSyntax& s) { s.AddArg(kArgPoint, true); };
// A string, an optional int and two flags.
const TDeclare kWithFlags = [](TArgSyntax& s) {
  s.AddArg(kArgString, true);
  s.AddArg(kArgInt, false);
  // "clr" is the short name and "clear" the long one. The recorded "seen" text always names a flag
  // by its long name, whichever name the script used.
  s.AddFlag("clr", "clear", kArgBool, false);
  s.AddFlag("vol", "volume", kArgInt, false);
};
const TDeclare kMandatoryFlag = [](TArgSyntax& s) {
  s.AddArg(kArgString, true);
  s.AddFlag("vol", "volume", kArgInt, true);
};

// One accepted call: the syntax to declare, the Lua snippet to run, and the record the probe's
// command is expected to hold afterwards.
struct TCall {
  const TDeclare* syntax;
  const char* call;
  const char* seen;  // what the command was given
};

TEST_F(ArgParser, GivesTheCommandItsValues) {
  // Worked cases: {x=1.9, y=-1.9} truncates to 1,-1. An int list stops at the first nil, so {1, 2,
  // nil, 4} gives two entries. The door global and the string '(6,12)' both resolve to Door. When
  // clear and clr are both given, clear's value is kept. The unknown key "other" is ignored.
  // flags=true marks a flags table just as flags=1 does.
  const std::vector<TCall> calls = {
      {&kOneInt, "probe(7)", "int 7"},
      // lua_tointeger: toward zero.
      {&kOneInt, "probe(2.6)", "int 2"},
      {&kOneInt, "probe(-2.6)", "int -2"},
      {&kOneString, "probe('2')", "string '2'"},
      {&kOptionalString, "probe()", ""},
      {&kAny, "probe({x=1, y=2})", "point 1,2"},
      {&kAny, "probe({})", "none"},
      {&kAny, "probe(true)", "bool true"},
      {&kAny, "probe(1.5)", "float 1.5"},
      {&kAny, "probe('s')", "string 's'"},
      {&kAny, "probe({1, 2})", "floatlist"},
      {&kPoint, "probe({x=1.9, y=-1.9})", "point 1,-1"},
      {&kIntList, "probe({1, 2, nil, 4})", "intlist #2"},
      {&kObject, "probe(door)", "kesobject Door"},
      {&kObject, "probe('Scenes[Kitchen].SceneObjects[Window]')", "kesobject Window"},
      {&kObject, "probe('(6,12)')", "kesobject Door"},
      {&kObject, "probe('')", "kesobject empty"},
      {&kWithFlags, "probe('a', 3)", "string 'a', int 3"},
      {&kWithFlags, "probe('a', {flags=1})", "string 'a'"},
      {&kWithFlags, "probe('a', {flags=1, clr=true})", "string 'a', clear=bool true"},
      {&kWithFlags, "probe('a', {flags=1, clear=true, clr=false})", "string 'a', clear=bool true"},
      {&kWithFlags, "probe('a', 3, {flags=1, vol=50, other=1})", "string 'a', int 3, volume=int 50"},
      {&kWithFlags, "probe('a', {flags=true, volume=5, clear=false})",
       "string 'a', clear=bool false, volume=int 5"},
      {&kMandatoryFlag, "probe('a', {flags=1, vol=1})", "string 'a', volume=int 1"},
  };
  // Each call redeclares the probe with its own syntax, so no case depends on the syntax of the
  // one before it.
  for (const TCall& call : calls) {
    DeclareProbe(*call.syntax);
    // Eval returns an empty string when the snippet ran without a Lua error.
    EXPECT_EQ(Eval(call.call), "") << call.call;
    EXPECT_EQ(Probe().seen, call.seen) << call.call;
  }
}

// One refused call: the syntax, the snippet, and the specific message the parser must log beside
// the general Lua error.
struct TRefusal {
  const TDeclare* syntax;
  const char* call;
  const char* message;  // logged by the parser
};

TEST_F(ArgParser, RefusesWhatDoesNotFit) {
  // A flags table in place of a mandatory argument gets its own message. A flags table followed by
  // another value is refused. nil does not pass for an int. A point needs both x and y. One string
  // element spoils an int list. A path that leads nowhere is not an object.
  const std::vector<TRefusal> refusals = {
      {&kOneInt, "probe()", "Command has too few arguments."},
      {&kOneInt, "probe({flags=1})", "Command has too few arguments, flags found instead of Argument #1."},
      {&kWithFlags, "probe('a', {flags=1}, 3)", "Flags must be last parameter."},
      {&kOneInt, "probe(1, 2)", "Command has more arguments than defined in command syntax."},
      {&kOptionalString, "probe({x=1})", "Wrong argument type for Argument #1 (expected string)"},
      // Strings are never numbers, nor numbers strings or objects.
      {&kOneInt, "probe('2')", "Wrong argument type for Argument #1 (expected int)"},
      {&kOneString, "probe(5)", "Wrong argument type for Argument #1 (expected string)"},
      {&kObject, "probe(12)", "Wrong argument type for Argument #1 (expected kesobject)"},
      {&kWithFlags, "probe('a', '3')", "Wrong argument type for Argument #2 (expected int)"},
      {&kWithFlags, "probe('a', true)", "Wrong argument type for Argument #2 (expected int)"},
      {&kOneInt, "probe(nil)", "Wrong argument type for Argument #1 (expected int)"},
      {&kPoint, "probe({x=1})", "Wrong argument type for Argument #1 (expected point)"},
      {&kIntList, "probe({1, 2, '3'})", "Wrong argument type for Argument #1 (expected intlist)"},
      {&kObject, "probe('Scenes[Nowhere]')", "Wrong argument type for Argument #1 (expected kesobject)"},
      {&kWithFlags, "probe('a', {flags=1, clear=3})", "Wrong argument type for Flag clear (expected bool)"},
      {&kWithFlags, "probe('a', {flags=1, vol='5'})", "Wrong argument type for Flag volume (expected int)"},
      {&kMandatoryFlag, "probe('a')", "Mandatory flag volume is missing."},
      {&kMandatoryFlag, "probe('a', {flags=1})", "Mandatory flag volume is missing."},
  };
  // No garbage collection runs in this loop, so the live count of 0 shows that a refused call
  // leaves no command behind even before collection.
  for (const TRefusal& refusal : refusals) {
    DeclareProbe(*refusal.syntax);
    // The capture is made inside the loop, so each refusal is checked against a log holding only
    // its own messages.
    TLogCapture log;
    // Whatever the specific reason, the script sees the same Lua error, prefixed with the chunk
    // name and line.
    EXPECT_EQ(Eval(refusal.call), "error: snippet:1: Invalid syntax for command probe") << refusal.call;
    EXPECT_TRUE(log.Has(LOG_ERROR, refusal.message)) << refusal.call;
    EXPECT_EQ(Probe().seen, "") << "Do ran for " << refusal.call;
    EXPECT_EQ(Probe().live, 0) << refusal.call;
  }
}

// Errors raised while a value is read end the call like any Lua error, and
// the command made for the call is collected with its half-read values.
TEST_F(ArgParser, LuaErrorsWhileReadingLeaveNothingBehind) {
  // Each of these calls fails inside the argument reading. The fixture's destructor then checks
  // that the half-filled commands were collected.
  DeclareProbe(kWithFlags);
  // The flags table holds only "flags", so looking up any other flag key reaches __index, which
  // raises. That error ends the call with its own message.
  EXPECT_EQ(Eval("probe('a', setmetatable({flags=1}, {__index=function() error('from index') end}))"),
            "error: snippet:1: from index");
  DeclareProbe(kObject);
  // rfind with position 0 is a prefix test: only the start of the "bad argument" message is fixed,
  // not what it says the argument was.
  EXPECT_EQ(Eval("probe(createSprite('a.png'))").rfind("error: snippet:1: bad argument #1 to 'probe' "
                                                        "(Kestrovane.TKestrovaneObject expected",
                                                        0),
            0u);
  DeclareProbe([](TArgSyntax& s) { s.AddArg(kArgPointList, true); });
  // The second element, 5, is not a point. Only the chunk prefix of the resulting error is
  // checked.
  EXPECT_EQ(Eval("probe({{x=1, y=2}, 5})").rfind("error: snippet:1:", 0), 0u);
}

// Lookups on a parser that parsed a syntax holding one optional flag, with none given.
TEST_F(ArgParser, FlagLookupByName) {
  TArgSyntax syntax;
  syntax.AddFlag("clr", "clear", kArgBool, false);
  TArgParser parser;
  TLogCapture log;
  ASSERT_TRUE(parser.ParseArguments(L, syntax, 0));
  // The unknown name "unknownlong" returns null without logging. The unknown "xy", checked next,
  // is logged.
  EXPECT_EQ(parser.FindFlagArgument("unknownlong"), nullptr);
  EXPECT_EQ(log.Count(LOG_ERROR), 0u);
  EXPECT_EQ(parser.FindFlagArgument("xy"), nullptr);
  EXPECT_TRUE(log.Has(LOG_ERROR, "TArgParser::FindFlagArgument Invalid flag \"xy\"."));
  EXPECT_EQ(parser.FindFlagArgument("clr"), nullptr);  // declared, not given: silent
  EXPECT_EQ(log.Count(LOG_ERROR), 1u);
  std::string name;
  // Position 0 is out of range here; the call returns false and logs the reason.
  EXPECT_FALSE(parser.GetFlagName(0, name));
  EXPECT_TRUE(log.Has(LOG_ERROR, "TArgParser::GetFlagName Position out of range."));
}

// A table counts as a flags table when it has a "flags" key, whatever its value, even false. Empty
// tables, tables with other keys and values that are not tables do not count.
TEST_F(ArgParser, FlagsTableTest) {
  struct TRow {
    const char* value;
    bool isFlags;
  };
  for (const TRow& row : std::vector<TRow>{{"{flags=1}", true}, {"{flags=false}", true}, {"{}", false},
                                          {"{x=1}", false}, {"'flags'", false}, {"3", false}}) {
    Push(row.value);
    EXPECT_EQ(IsFlagsTable(L, -1), row.isFlags) << row.value;
    // Pop what Push left, so every row is checked at the top of an unchanged stack.
    lua_pop(L, 1);
  }
}

}  // namespace
