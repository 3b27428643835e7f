// getObject and getTime as scripts call them.
#include "kscommon/scripting/commoncommands.h"

#include "scriptFixture.h"
#include "testsupport/fixed_clock.h"

namespace {

class CommonCommands : public TScriptTest {};

TEST_F(CommonCommands, GetObjectFindsByPathOrId) {
  const std::vector<TSnippet> snippets = {
      {"return getObject('Scenes[Kitchen].SceneObjects[Door]'):getName()", "\"Door\""},
      {"return getObject('(6,12)'):getName()", "\"Door\""},
      {"return getObject('(-1,1)'):getId().tableId", "-1"},
      {"return getObject(''):isEmpty()", "true"},
      {"return getObject('Scenes[Kitchen].SceneObjects[Nobody]'):isEmpty()", "true"},
      {"return getObject('Scenes[Kitchen]', false):getName()", "\"Kitchen\""},
      {"return pcall(getObject)", "false, \"Invalid syntax for command getObject\""},
      {"return pcall(getObject, 5)", "false, \"Invalid syntax for command getObject\""},
  };
  for (const TSnippet& snippet : snippets) EXPECT_EQ(Eval(snippet.code), snippet.expected) << snippet.code;
}

TEST_F(CommonCommands, GetObjectWarnsOnlyWhenAsked) {
  TLogCapture log;
  EXPECT_EQ(Eval("return getObject('(6,999)'):isEmpty()"), "true");
  EXPECT_EQ(log.Count(LOG_WARNING), 1u);
  log.Clear();
  EXPECT_EQ(Eval("return getObject('(6,999)', false):isEmpty()"), "true");
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
}

TEST_F(CommonCommands, GetTimeCountsFromItsLastReset) {
  TFixedClock clock(5000);
  // The timer may exist from an earlier call: start it on this clock.
  Eval("getTime({flags=1, reset=true})");
  clock.Advance(250);
  EXPECT_EQ(Eval("return getTime()"), "250");
  clock.Advance(50);
  // The time is taken before the reset.
  EXPECT_EQ(Eval("return getTime({flags=1, r=true})"), "300");
  clock.Advance(40);
  EXPECT_EQ(Eval("return getTime()"), "40");
  // Another state (a replaced game) keeps the timer.
  Restart("");
  clock.Advance(10);
  EXPECT_EQ(Eval("return getTime()"), "50");
}

}  // namespace
