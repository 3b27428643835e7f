// The key bindings built from the game's actions and the rules that decide
// what a key does while cut-scenes, texts, dialogs and a hidden cursor hold
// the game back.
#include "ksplayer/control/keyActions.h"

#include <gtest/gtest.h>

#include "ksplayer/actions/actionCommandTable.h"
#include "testsupport/action_builder.h"
#include "testsupport/test_project.h"

namespace {

using namespace xmlname;

// Each action's execution type holds its key code, and bindings come back in the order the actions
// were made. An action is always run if it holds a skip-text part, or a snoop part whose last
// value is 1. A snoop with 0 is not always run. "Release" is bound to the released code of key 32.
TEST(KeyActions, EveryGameActionIsBoundToItsExecutionTypeAndSkippersAlwaysRun) {
  TTestProject project;
  TActionBuilder build(project);
  struct TCase {
    const char* name;
    int key;
    std::vector<TPartSpec> parts;
    bool alwaysRun;
  };
  const std::vector<TCase> cases = {
      {"Plain", 32, {{eCmdPause, {}, {}, 10}}, false},
      {"Skip text", 13, {{eCmdPause}, {eCmdSkipText}}, true},
      {"Snoop on", 9, {{eCmdSnoop, {}, {}, 1}}, true},
      {"Snoop off", 10, {{eCmdSnoop, {}, {}, 0}}, false},
      {"Release", 10032, {}, false},
  };
  for (const TCase& c : cases) {
    TObjectHandle action = build.Action(c.name, c.parts);
    action.SetInt(ActionExecutionType, c.key, kWriteOnChange);
  }
  const std::vector<TKeyAction> bindings = BuildKeyActions(project.gameObject);
  // Asserted, not expected, so the indexed loop below never reads past the bindings.
  ASSERT_EQ(bindings.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(bindings[i].keyCode, cases[i].key);
    EXPECT_EQ(bindings[i].alwaysRun, cases[i].alwaysRun);
    EXPECT_EQ(bindings[i].action.GetName().CStr(), std::string(cases[i].name));
  }
}

// The second binding of 65 is always run, yet the first still wins. A release code is the key plus
// 10000, except key 0, which stays 0.
TEST(KeyActions, OnlyTheFirstBindingOfACodeCountsAndReleasesAddTenThousand) {
  TObjectHandle first, second;
  const std::vector<TKeyAction> bindings = {{65, false, first}, {65, true, second}, {10013, false, {}}};
  EXPECT_EQ(FindKeyAction(bindings, 65), &bindings[0]);
  EXPECT_EQ(FindKeyAction(bindings, ReleasedKeyCode(13)), &bindings[2]);
  EXPECT_EQ(FindKeyAction(bindings, 66), nullptr);
  EXPECT_EQ(ReleasedKeyCode(32), 10032);
  EXPECT_EQ(ReleasedKeyCode(0), 0);
  // Right-click actions are bound to 0, the code of a key the window system
  // does not know: such a key starts none of them.
  const std::vector<TKeyAction> rightClick = {{0, false, first}};
  // The lookup has to refuse the unknown code for both press and release, although this list holds
  // a binding of 0.
  EXPECT_EQ(FindKeyAction(rightClick, kUnknownKeyCode), nullptr);
  EXPECT_EQ(FindKeyAction(rightClick, ReleasedKeyCode(kUnknownKeyCode)), nullptr);
}

// Escape skips a cut-scene whenever one runs, even with a binding or a hidden cursor; without one
// it is an ordinary key. Under a cut-scene or a hidden cursor, a binding starts only if it is
// always run, skipping texts is allowed and a text shows. A shown text or a dialog alone lets only
// always-run bindings through, unless the game allows actions during dialogs. Typed text blocks
// every reaction.
TEST(KeyActions, BlockingRules) {
  const TKeyAction plain{65, false, {}};
  const TKeyAction skipper{65, true, {}};
  struct TCase {
    const char* what;
    TKeyState state;
    bool textInput;
    int key;
    const TKeyAction* binding;
    TKeyReaction reaction;
  };
  // Each state copies a simpler one and adds one flag, so neighbouring cases differ in a single
  // condition.
  TKeyState free;
  TKeyState cutscene;
  cutscene.cutscene = true;
  TKeyState cutsceneSkippable = cutscene;
  cutsceneSkippable.alwaysAllowSkipText = true;
  TKeyState cutsceneText = cutsceneSkippable;
  cutsceneText.textActive = true;
  TKeyState hidden;
  hidden.hideCursor = true;
  TKeyState hiddenText = hidden;
  // The chained assignment sets both flags to true.
  hiddenText.alwaysAllowSkipText = hiddenText.textActive = true;
  TKeyState text;
  text.textActive = true;
  TKeyState dialog;
  dialog.dialogRunning = true;
  TKeyState dialogAllowed = dialog;
  dialogAllowed.executeActionsDuringDialog = true;
  using R = TKeyReaction;
  const std::vector<TCase> cases = {
      {"free play starts the binding", free, false, 65, &plain, R::kStartAction},
      {"no binding, nothing", free, false, 66, nullptr, R::kNothing},
      {"Escape without a cut-scene is an ordinary key", free, false, 27, nullptr, R::kNothing},
      {"Escape skips the cut-scene", cutscene, false, 27, nullptr, R::kSkipCutscene},
      {"Escape skips also when bound", cutsceneText, false, 27, &skipper, R::kSkipCutscene},
      {"Escape skips with the cursor hidden", [] { TKeyState s; s.cutscene = s.hideCursor = true; return s; }(), false,
       27, nullptr, R::kSkipCutscene},
      {"cut-scene holds back plain bindings", cutsceneText, false, 65, &plain, R::kNothing},
      {"cut-scene admits a skipper only with skipping allowed", cutscene, false, 65, &skipper, R::kNothing},
      {"cut-scene admits a skipper only while a text shows", cutsceneSkippable, false, 65, &skipper, R::kNothing},
      {"cut-scene admits a skipper over a text", cutsceneText, false, 65, &skipper, R::kStartAction},
      {"hidden cursor restricts like a cut-scene", hidden, false, 65, &skipper, R::kNothing},
      {"hidden cursor admits a skipper over a text", hiddenText, false, 65, &skipper, R::kStartAction},
      {"hidden cursor holds back plain bindings", hiddenText, false, 65, &plain, R::kNothing},
      {"a shown text holds back plain bindings", text, false, 65, &plain, R::kNothing},
      {"a shown text lets skippers through", text, false, 65, &skipper, R::kStartAction},
      {"a dialog holds back plain bindings", dialog, false, 65, &plain, R::kNothing},
      {"a dialog lets skippers through", dialog, false, 65, &skipper, R::kStartAction},
      {"the game may run actions during dialogs", dialogAllowed, false, 65, &plain, R::kStartAction},
      {"typed text never starts a binding", free, true, 65, &plain, R::kNothing},
      {"typed text never skips", cutscene, true, 27, nullptr, R::kNothing},
  };
  for (const TCase& c : cases) EXPECT_EQ(ReactToKey(c.state, c.textInput, c.key, c.binding), c.reaction) << c.what;
}

}  // namespace
