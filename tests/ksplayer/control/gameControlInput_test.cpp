// Keys and the mouse reaching the running game through the real game
// control: key bindings, releases, typed text, Escape during a cut-scene; the
// game's own click actions, the character's animations holding clicks back,
// the hidden cursor and the item dropped by a right click.
#include <gtest/gtest.h>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/control/cursorControl.h"
#include "ksplayer/control/gameControlEvth.h"
#include "testGame.h"
#include "testsupport/action_builder.h"

namespace {

using namespace xmlname;

// Each bound action adds its mark to the Trace value, so the sum shows which actions ran. Trace
// reads that value from the loaded game by id, because the built handle belongs to the project and
// never changes at run time.
class GameControlKeys : public ::testing::Test {
 protected:
  ~GameControlKeys() override { TGAction::DeleteAllRunningActions(); }
  // An action bound to the key that adds its mark to the trace.
  void Bind(int key, int mark) {
    TObjectHandle action = build.Action("Key " + std::to_string(key), {{eCmdSetValue, trace, {}, 1, mark}});
    // The key code is stored as the action's execution type, which is how a key press finds its
    // action.
    action.SetInt(ActionExecutionType, key, kWriteOnChange);
  }
  int Trace() {
    TObjectHandle loaded;
    run.control->GetGameData()->GetObject(trace.GetObjectId(), &loaded, false);
    return loaded.GetInt(ValueInt);
  }

  TTestGame game;
  TActionBuilder build{game.project};
  TObjectHandle trace = build.Value("Trace", 0);
  TGameControlRun run;
};

TEST_F(GameControlKeys, BoundKeysAndReleasesStartTheirActionsTypedTextNever) {
  Bind('a', 1);
  // A release is bound at 10000 plus the key code: releasing 'a' adds 10, so 1 becomes 11.
  Bind(10000 + 'a', 10);
  Bind(kTextInputKeyCode, 100);  // an action whose type happens to be the text code
  ASSERT_TRUE(run.Start(game.Write()));
  run.control->OnKeyDown("", 'a', 0);
  run.Frame(10);
  EXPECT_EQ(Trace(), 1);
  run.control->OnKeyUp("", 'a', 0);
  run.Frame(10);
  EXPECT_EQ(Trace(), 11);
  // Typed text arrives with kTextInputKeyCode and the text "a"; the action bound to that code must
  // not start.
  run.control->OnKeyDown("a", kTextInputKeyCode, 0);
  run.Frame(10);
  EXPECT_EQ(Trace(), 11) << "typing 'a' is no second key press";
  // A key with no bound action leaves the trace as it was.
  run.control->OnKeyDown("", 'b', 0);
  run.Frame(10);
  EXPECT_EQ(Trace(), 11);
}

TEST_F(GameControlKeys, EscapeEndsTheCutsceneAtOnceAndOtherKeysWait) {
  Bind('a', 1);
  // The intro opens a cut-scene, pauses 60000 ms, closes the cut-scene and then adds 1000.
  TObjectHandle intro = build.Action("Intro", {{eCmdCutscene, {}, {}, 0},
                                               {eCmdPause, {}, {}, 60000},
                                               {eCmdCutscene, {}, {}, 1},
                                               {eCmdSetValue, trace, {}, 1, 1000}});
  game.project.gameObject.AddLink(GameStartAction, intro, false);
  ASSERT_TRUE(run.Start(game.Write()));
  // One frame lets the start action run up to its pause, so the cut-scene is open.
  run.Frame(10);
  ASSERT_FALSE(run.GameObject().GetLink(GameCutsceneAction).IsEmpty());
  run.control->OnKeyDown("", 'a', 0);
  run.Frame(10);
  EXPECT_EQ(Trace(), 0) << "a cut-scene holds back ordinary keys";
  // Key 27 is Escape: the cut-scene action is cleared inside the key call, before any frame.
  run.control->OnKeyDown("", 27, 0);
  EXPECT_TRUE(run.GameObject().GetLink(GameCutsceneAction).IsEmpty());
  run.Frame(10);
  // The sum is 1000, not 1001: the 'a' pressed during the cut-scene added nothing afterwards
  // either.
  EXPECT_EQ(Trace(), 1000) << "the rest of the action ran without waiting out the pause";
}

}  // namespace

namespace {

// The key fixture's game, builder and trace are reused. GameAction links a marking action to a
// mouse field of the game object; Click dispatches one event at 320,200 and runs a frame so the
// started action takes effect.
class GameControlMouse : public GameControlKeys {
 protected:
  // The game's own action for a mouse field, adding its mark to the trace.
  void GameAction(int field, int mark) {
    TObjectHandle action = build.Action("Mouse " + std::to_string(field), {{eCmdSetValue, trace, {}, 1, mark}});
    game.project.gameObject.AddLink(field, action, false);
  }
  void Click(int code) {
    run.control->DispatchMouseEvent(code, {320, 200});
    run.Frame(10);
  }
};

// Marks are powers of two, so the running sum shows each button's action added exactly once; the
// down events add 0.
TEST_F(GameControlMouse, TheGamesOwnActionsOfEachButton) {
  GameAction(GameLeftClickAction, 1);
  GameAction(GameLeftDblClickAction, 2);
  GameAction(GameLeftHoldAction, 4);
  GameAction(GameRightClickAction, 8);
  GameAction(GameMiddleClickAction, 16);
  GameAction(GameMouseWheelUpAction, 32);
  GameAction(GameMouseWheelDownAction, 64);
  GameAction(GameLeftHoldingAction, 128);
  ASSERT_TRUE(run.Start(game.Write()));
  const std::vector<std::pair<int, int>> cases = {
      {eEvtMouseLeftButtonUp, 1},       {eEvtMouseLeftButtonDoubleClick, 2}, {eEvtMouseLeftButtonHold, 4},
      {eEvtMouseRightButtonUp, 8},      {eEvtMouseMiddleButtonUp, 16},       {eEvtMouseWheelUp, 32},
      {eEvtMouseWheelDown, 64},         {eEvtMouseLeftButtonHolding, 128},   {eEvtMouseLeftButtonDown, 0},
      {eEvtMouseRightButtonDown, 0},
  };
  // After the first three cases expected is 1 + 2 + 4 = 7.
  int expected = 0;
  for (const auto& [code, mark] : cases) {
    Click(code);
    expected += mark;
    EXPECT_EQ(Trace(), expected) << "code " << code;
  }
}

// From the cases: setting 0 blocks no state; setting 1 blocks only state 4; setting 2 blocks
// states 4 and 5 but not 3.
TEST_F(GameControlMouse, ClicksWaitForTheCharactersOwnAnimationsAsTheGameSays) {
  GameAction(GameLeftClickAction, 1);
  ASSERT_TRUE(run.Start(game.Write()));
  TObjectHandle hero = run.GameObject().GetLink(GameCurrentCharacter);
  struct TCase {
    int setting;
    int animState;
    bool clickCounts;
  };
  const std::vector<TCase> cases = {{0, 4, true},  {0, 5, true},  {1, 4, false}, {1, 5, true},
                                    {2, 4, false}, {2, 5, false}, {2, 3, true},  {1, 0, true}};
  for (const TCase& c : cases) {
    // Both fields are written silently before each click; the click itself reads them.
    run.GameObject().SetInt(GameDisableInteractionDuringAnim, c.setting, kWriteOnChange);
    hero.SetInt(CharacterAnimState, c.animState, kWriteOnChange);
    const int before = Trace();
    Click(eEvtMouseLeftButtonUp);
    EXPECT_EQ(Trace() - before, c.clickCounts ? 1 : 0) << "setting " << c.setting << ", state " << c.animState;
  }
}

TEST_F(GameControlMouse, AHiddenCursorTakesNoClicks) {
  GameAction(GameLeftClickAction, 1);
  GameAction(GameLeftHoldingAction, 2);
  ASSERT_TRUE(run.Start(game.Write()));
  // With the cursor hidden, neither the click nor the holding action adds its mark.
  run.control->SetCursorVisible(false);
  Click(eEvtMouseLeftButtonUp);
  Click(eEvtMouseLeftButtonHolding);
  EXPECT_EQ(Trace(), 0);
}

TEST_F(GameControlMouse, ARightClickDropsTheItemOnTheCursorInsteadOfTheGamesAction) {
  GameAction(GameRightClickAction, 8);
  TObjectHandle key = game.project.Item("Key");
  ASSERT_TRUE(run.Start(game.Write()));
  TObjectHandle loadedKey;
  ASSERT_TRUE(run.control->GetGameData()->GetObject(key.GetObjectId(), &loadedKey, false));
  // The picked flag is set first; the notified link of the used item then puts the key on the
  // cursor.
  run.GameObject().SetBool(GameUsedItemPicked, true, kWriteOnChange);
  run.GameObject().AddLink(GameUsedItem, loadedKey, true);
  ASSERT_TRUE(run.control->GetCursorControl()->HasItemCursor());
  // The first right click only drops the item and clears GameUsedItem; only the second runs the
  // game's right-click action, adding 8.
  Click(eEvtMouseRightButtonUp);
  EXPECT_FALSE(run.control->GetCursorControl()->HasItemCursor());
  EXPECT_TRUE(run.GameObject().GetLink(GameUsedItem).IsEmpty());
  EXPECT_EQ(Trace(), 0);
  Click(eEvtMouseRightButtonUp);
  EXPECT_EQ(Trace(), 8);
}

}  // namespace
