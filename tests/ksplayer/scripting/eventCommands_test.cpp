// registerEventHandler, unregisterEventHandler and registerHookFunction:
// the names they accept, where the registrations go, and the refusals.
#include "kscommon/scripting/argValue.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/texts/textGame.h"
#include "playerCommandFixture.h"

namespace {

// The player command fixture is used as it is, with no setup of its own.
class EventCommands : public TPlayerCommandTest {};

TEST_F(EventCommands, RegistrationsReachTheirKeepers) {
  // Each entry pairs a snippet with what Eval should answer; an empty answer means the snippet
  // returned nothing.
  const std::vector<TCommandCall> calls = {
      {"return select('#', registerEventHandler('animationStarted', 'onStart'))", "0"},
      {"registerEventHandler('animationStopped', 'onStop')", ""},
      {"registerEventHandler('mainLoop', 'tick'); unregisterEventHandler('mainLoop', 'tick')", ""},
      {"registerEventHandler('mouseEvent', 'onClick', {eEvtMouseLeftButtonDown, eEvtMouseRightButtonUp})", ""},
      {"registerEventHandler('mouseEvent', 'onAny')", ""},
      {"registerEventHandler('textStarted', 'onText')", ""},
      {"registerEventHandler('textStopped', 'onTextEnd')", ""},
      {"registerHookFunction('setTextPosition', 'placeText')", ""},
      {"registerHookFunction('getActionText', 'actionText')", ""},
      {"registerHookFunction('getCharacterAnimationIndex', 'pickAnimation')", ""},
  };
  // The snippet is streamed into the failure message, so a failing row names its code.
  for (const TCommandCall& call : calls) EXPECT_EQ(Eval(call.code), call.expected) << call.code;
  EXPECT_EQ(TGAnimation::GetStartedHandler(), "onStart");
  EXPECT_EQ(TGAnimation::GetStoppedHandler(), "onStop");
  // The control keeps the mainLoop registrations in call order, with "+" for a registration and
  // "-" for a removal.
  EXPECT_EQ(control.mainLoopHandlers, (std::vector<std::string>{"+tick", "-tick"}));
  EXPECT_EQ(control.interaction.GetActionTextHook(), "actionText");
  EXPECT_EQ(TGCharacter::GetAnimationIndexHook(), "pickAnimation");
  EXPECT_EQ(TGText::GetStartedHandler(), "onText");
  EXPECT_EQ(TGText::GetStoppedHandler(), "onTextEnd");
  EXPECT_EQ(TGText::GetTextPositionHook(), "placeText");
  const auto& mouse = control.GetMouseEventHandlers();
  ASSERT_EQ(mouse.size(), 2u);
  EXPECT_EQ(mouse[0].functionName, "onClick");
  // A given list of mouse event codes is kept as it was passed.
  EXPECT_EQ(mouse[0].codes, (std::vector<int>{eEvtMouseLeftButtonDown, eEvtMouseRightButtonUp}));
  EXPECT_EQ(mouse[1].codes.size(), 13u);  // every mouse event without a list

  EXPECT_EQ(Eval("unregisterEventHandler('mouseEvent', 'onClick')"), "");
  // Unregistering onClick leaves only onAny.
  ASSERT_EQ(control.GetMouseEventHandlers().size(), 1u);
  // An empty name turns a one-handler event off.
  EXPECT_EQ(Eval("registerEventHandler('animationStarted', '')"), "");
  EXPECT_EQ(TGAnimation::GetStartedHandler(), "");
}

TEST_F(EventCommands, Refusals) {
  // Warnings are captured here so each refusal's message can be checked.
  TLogCapture log;
  struct TRow {
    const char* call;
    const char* command;
    const char* message;
  };
  const std::vector<TRow> rows = {
      {"registerEventHandler('AnimationStarted', 'f')", "registerEventHandler", "Unsupported event 'AnimationStarted'."},
      {"registerEventHandler('animationStarted', 'f', {1})", "registerEventHandler",
       "The parameter \"eventFlags\" cannot be specified for the event 'animationStarted'."},
      {"unregisterEventHandler('textStarted', 'f')", "unregisterEventHandler", "Unsupported event 'textStarted'."},
      {"registerHookFunction('getWalkAnimationIndex', 'f')", "registerHookFunction",
       "Unsupported hook 'getWalkAnimationIndex'."},
      // A savegame could not keep names holding its separators.
      {"registerEventHandler('animationStarted', 'a;b')", "registerEventHandler",
       "The event handler 'a;b' cannot be registered: its name holds one of \";:,|\"."},
      {"registerEventHandler('mouseEvent', 'f|1', {1})", "registerEventHandler",
       "The event handler 'f|1' cannot be registered: its name holds one of \";:,|\"."},
  };
  // A handler set beforehand shows that none of the refused calls overwrites it.
  TGAnimation::SetStartedHandler("kept");
  for (const TRow& row : rows) {
    log.Clear();
    // The script sees only that the command failed; the reason is in the logged warning.
    EXPECT_EQ(Eval(row.call), std::string("error: snippet:1: Failed to execute command ") + row.command) << row.call;
    EXPECT_TRUE(log.Has(LOG_WARNING, row.message)) << row.call;
  }
  EXPECT_EQ(TGAnimation::GetStartedHandler(), "kept");
}

// A handler or hook naming no function fails at every call, every frame:
// the failure is logged once per name until the name is registered anew;
// a function that exists and fails is logged each time.
TEST_F(EventCommands, AMissingFunctionIsLoggedOnceUntilItsNameIsRegisteredAgain) {
  // This is the prefix of the log line for a call that reaches no function.
  const std::string missing = "Failed to execute hook function 'onFrame': ";
  // The same name is registered both as a mainLoop handler and as a getActionText hook.
  for (const char* registration : {"registerEventHandler('mainLoop', 'onFrame')",
                                   "registerHookFunction('getActionText', 'onFrame')"}) {
    SCOPED_TRACE(registration);
    TLogCapture log;
    auto failures = [&] {
      size_t count = 0;
      // rfind from position 0 tests whether the record starts with the prefix.
      for (const TLogRecord& record : log.Records()) count += record.text.rfind(missing, 0) == 0;
      return count;
    };
    auto callThreeTimes = [] {
      for (int call = 0; call < 3; ++call) {
        std::vector<TArgValue> results;
        EXPECT_FALSE(LuaExecuteFunction("onFrame", {}, results));
      }
    };
    ASSERT_EQ(Eval(registration), "");
    // Three failed calls to the missing function log one line.
    callThreeTimes();
    EXPECT_EQ(failures(), 1u);
    // Registering the name anew resets the once-only logging, so three more calls add exactly one
    // line.
    ASSERT_EQ(Eval(registration), "");
    callThreeTimes();
    EXPECT_EQ(failures(), 2u);
    // Once onFrame exists and raises an error, each of the three calls is logged: 2 + 3 = 5.
    ASSERT_EQ(Eval("function onFrame() error('broken') end"), "");
    callThreeTimes();
    EXPECT_EQ(failures(), 5u);
    // The global is removed, so the second registration kind again starts with a missing function.
    ASSERT_EQ(Eval("onFrame = nil"), "");
  }
}

}  // namespace
