// The game control's reactions to writes of the game object's fields, once
// the game is loaded and the handler registered.
#include "ksplayer/control/gameControlEvth.h"

#include <gtest/gtest.h>

#include "ksplayer/actions/actionGame.h"
#include "ksplayer/control/cursorControl.h"
#include "ksplayer/main/staticSetup.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/text.h"
#include "testGame.h"

namespace {

using namespace xmlname;

// The fixture builds a cursor with one-frame lit and dim animations, an interface holding a look
// button that uses that cursor and a draggable button, a key item and a language. It then loads
// the game and swaps each built handle for the loaded game's object of the same id, because the
// field reactions act on the loaded data, not on the project the objects were built in.
class GameFieldReactions : public ::testing::Test {
 protected:
  void SetUp() override {
    TObjectHandle cursor = game.project.Cursor("Hand");
    game.project.Animation(cursor, CursorActiveAnimation, "lit", game.project.Frames({"lit"}), 100, 1);
    game.project.Animation(cursor, CursorInactiveAnimation, "dim", game.project.Frames({"dim"}), 100, 1);
    TObjectHandle bar = game.project.game.CreateObject(eInterfaces, game.project.gameObject, GameInterfaces);
    TObjectHandle look = game.project.game.CreateObject(eButtons, bar, InterfaceButtons);
    look.AddLink(ButtonCursor, cursor, false);
    TObjectHandle drag = game.project.game.CreateObject(eButtons, bar, InterfaceButtons);
    drag.SetBool(ButtonDraggable, true, kWriteOnChange);
    TObjectHandle key = game.project.Item("Key");
    german = game.project.game.CreateObject(eLanguages, game.project.gameObject, GameLanguages);
    ASSERT_TRUE(run.Load(game.Write()));
    gameObject = run.GameObject();
    // `this->` is needed here and for key, since the locals named cursor and key hide the members.
    this->cursor = Find(cursor, eCursors);
    lookCommand = Find(look, eButtons);
    interface = Find(bar, eInterfaces);
    dragCommand = Find(drag, eButtons);
    this->key = Find(key, eObjects);
    // german is a member from the start, so it is simply replaced by its loaded counterpart.
    german = Find(german, eLanguages);
  }
  ~GameFieldReactions() override { TGAction::DeleteAllRunningActions(); }
  // The loaded game's object of the same id.
  TObjectHandle Find(const TObjectHandle& made, int table) {
    TObjectHandle loaded;
    run.control->GetGameData()->GetObject(made.GetObjectId(), &loaded, false);
    // A wrong table argument fails the test, but the handle is still returned so the caller
    // carries on.
    EXPECT_EQ(loaded.GetObjectId().GetTableId(), table);
    return loaded;
  }

  TTestGame game;
  TGameControlRun run;
  TObjectHandle gameObject, cursor, lookCommand, dragCommand, interface, german, key;
};

TEST_F(GameFieldReactions, SettingsTakeEffectInsideTheWrite) {
  // A notifying write runs the handler inside the call: 400 is kept as 400 / 1000 = 0.4.
  gameObject.SetInt(GameScrollSpeed, 400, kWriteNotify);
  EXPECT_FLOAT_EQ(run.control->GetScrollSpeed(), 0.4f);
  gameObject.SetInt(GameHoldTime, 750, kWriteNotify);
  EXPECT_EQ(ShellState().holdTime, 750);
  gameObject.AddLink(GameStandardLanguage, german, true);
  EXPECT_EQ(GetTextLanguageId(), german.GetObjectId().GetObjectId());
  gameObject.AddLink(GameSpeechLanguage, german, true);
  EXPECT_EQ(GetSpeechLanguageId(), german.GetObjectId().GetObjectId());
  // Without notification nothing happens.
  gameObject.SetInt(GameScrollSpeed, 100, kWriteOnChange);
  EXPECT_FLOAT_EQ(run.control->GetScrollSpeed(), 0.4f);
}

TEST_F(GameFieldReactions, TheQuakeFollowsItsThreeFields) {
  // Force and speed are written silently; only the notified write of GameQuake starts the quake,
  // which then uses them.
  gameObject.SetInt(GameQuakeForce, 5, kWriteOnChange);
  gameObject.SetInt(GameQuakeSpeed, 40, kWriteOnChange);
  gameObject.SetBool(GameQuake, true, kWriteNotify);
  EXPECT_TRUE(run.control->IsQuakeActive());
  // For force 5 the horizontal offset is only checked to lie within -5..4.
  const TPoint offset = run.control->GetQuakeOffset();
  EXPECT_GE(offset.x, -5);
  EXPECT_LE(offset.x, 4);
  gameObject.SetBool(GameQuake, false, kWriteNotify);
  EXPECT_FALSE(run.control->IsQuakeActive());
  // A notified force write while the quake is off leaves it off.
  gameObject.SetInt(GameQuakeForce, 3, kWriteNotify);
  EXPECT_FALSE(run.control->IsQuakeActive()) << "the force alone starts nothing";
}

TEST_F(GameFieldReactions, TheCursorShowsOnlyWithoutTextAndUnhidden) {
  TCursorControl* shown = run.control->GetCursorControl();
  // An active text made from a text object and linked as the current text counts as a text being
  // shown, which hides the cursor.
  TObjectHandle said = run.control->GetGameData()->CreateObject(eTexts, {}, -1);
  TObjectHandle text = run.control->GetGameData()->CreateActiveObject(eActiveTexts, said);
  gameObject.AddLink(GameCurrentText, text, true);
  EXPECT_FALSE(shown->IsVisible());
  gameObject.SetBool(GameHideCursor, false, kWriteNotify);
  EXPECT_FALSE(shown->IsVisible()) << "a text is still shown";
  // Hiding is already off, so clearing the current text with notification is what shows the cursor
  // again.
  gameObject.ClearLink(GameCurrentText, true);
  EXPECT_TRUE(shown->IsVisible());
  gameObject.SetBool(GameHideCursor, true, kWriteNotify);
  EXPECT_FALSE(shown->IsVisible());
}

TEST_F(GameFieldReactions, AnActiveCommandBecomesItsInterfacesAndShowsItsCursor) {
  TCursorControl* shown = run.control->GetCursorControl();
  // One notified link makes the command its interface's active command and the command's cursor
  // the cursor control's current entry.
  gameObject.AddLink(GameActiveCommand, lookCommand, true);
  EXPECT_EQ(interface.GetLink(InterfaceActiveCommand), lookCommand);
  ASSERT_NE(shown->GetCurrentEntry(), nullptr);
  EXPECT_EQ(shown->GetCurrentEntry()->cursorId, cursor.GetObjectId().GetObjectId());
  EXPECT_FALSE(shown->IsActive()) << "the look the cursor had: none yet, so inactive";
}

TEST_F(GameFieldReactions, AnActiveCommandDropsThePickedItemUnlessItDrags) {
  struct TCase {
    const char* what;
    TObjectHandle command;
    bool kept;
  };
  const std::vector<TCase> cases = {{"a command that drags", dragCommand, true}, {"one that does not", lookCommand, false}};
  TCursorControl* shown = run.control->GetCursorControl();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The link is cleared without notification so each case starts without a command and without
    // the reactions of a clear.
    gameObject.ClearLink(GameActiveCommand, false);
    // The key is put on the cursor before each case, so both cases start from an item cursor.
    run.control->GetInteraction()->SetUsedItem(key, true);
    ASSERT_TRUE(shown->HasItemCursor());
    gameObject.AddLink(GameActiveCommand, c.command, true);
    // A draggable command keeps both the item cursor and the game object's used item; the look
    // command drops both.
    EXPECT_EQ(shown->HasItemCursor(), c.kept);
    EXPECT_EQ(gameObject.GetLink(GameUsedItem) == key, c.kept);
  }
}

TEST_F(GameFieldReactions, AScrollToPointStartsTheScrollAndStopsTheEdgeScrolling) {
  // The current scene must be shown first so GetScene has a scene whose edge scrolling can be set.
  run.control->ShowCurrentScene();
  run.control->GetScene()->SetEdgeScrollEnabled(true);
  // The notified write sets GameScrollTo and turns edge scrolling off within the call.
  gameObject.SetPoint(GameScrollToPoint, {300, 0}, kWriteNotify);
  EXPECT_TRUE(gameObject.GetBool(GameScrollTo));
  EXPECT_FALSE(run.control->GetScene()->IsEdgeScrollEnabled());
}

}  // namespace
