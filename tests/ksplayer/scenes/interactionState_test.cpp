// The interaction state: mouse codes to event kinds, the object under the
// cursor with leave before enter, the action text, the use rules of the
// active command, the used item with the item cursor, the saved object, and
// walking to an object before acting on it.
#include "ksplayer/scenes/interactionState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kscommon/fontManager.h"
#include "kscommon/scripting/kesLua.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/managedObject.h"
#include "ksplayer/masterControl.h"
#include "ksplayer/scenes/actionTextDrawing.h"
#include "kstables/game.h"
#include "sceneFixture.h"

using namespace xmlname;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class InteractionTest : public ::testing::Test, protected TSceneFixture {
 protected:
  TInteractionState& Interaction() { return runtime.control.interaction; }
  TObjectHandle NewObject(const std::string& name) { return runtime.project.Object(runtime.project.scene, name); }
  std::vector<std::string> events;
};

}  // namespace

TEST(MouseEvents, CodesGiveObjectEventKinds) {
  const std::vector<std::pair<int, int>> rows = {
      {eEvtMouseMove, kEventNone},
      {eEvtMouseLeftButtonDoubleClick, kEventLeftDoubleClick},
      {eEvtMouseLeftButtonDown, kEventLeftClick},
      {eEvtMouseLeftButtonUp, kEventLeftClick},
      {eEvtMouseLeftButtonHold, kEventLeftHold},
      {eEvtMouseLeftButtonHolding, kEventNone},
      {eEvtMouseRightButtonDoubleClick, kEventNone},
      {eEvtMouseRightButtonDown, kEventRightClick},
      {eEvtMouseRightButtonUp, kEventRightClick},
      {eEvtMouseMiddleButtonDown, kEventMiddleClick},
      {eEvtMouseMiddleButtonUp, kEventMiddleClick},
      {eEvtMouseWheelUp, kEventWheelUp},
      {eEvtMouseWheelDown, kEventWheelDown},
      {0, kEventNone},
      {14, kEventNone},
  };
  for (const auto& [code, kind] : rows) EXPECT_EQ(MouseEventToObjectEvent(code), kind) << "code " << code;
}

TEST_F(InteractionTest, LeaveComesBeforeEnter) {
  TEventRecorder a(NewObject("A"), events), b(NewObject("B"), events);
  Interaction().SetCurrentObject(&a);
  Interaction().SetCurrentObject(&a);  // moving within the object sends nothing
  Interaction().SetCurrentObject(&b);
  EXPECT_THAT(events, ElementsAre("A 5", "A 6", "B 5"));
  EXPECT_EQ(Game().GetLink(GameCurrentObject), b.GetHandle());
  EXPECT_EQ(Interaction().GetCurrentObject(), b.GetHandle());

  Interaction().SetCurrentObject(nullptr);
  EXPECT_THAT(events, ElementsAre("A 5", "A 6", "B 5", "B 6"));
  EXPECT_TRUE(Game().GetLink(GameCurrentObject).IsEmpty());
  EXPECT_TRUE(Interaction().HasNoCurrentObject());

  // An object whose data object left the project gets no leave event.
  TObjectHandle gone = NewObject("Gone");
  TEventRecorder c(gone, events);
  Interaction().SetCurrentObject(&c);
  gone.Delete();
  events.clear();
  Interaction().SetCurrentObject(&a);
  EXPECT_THAT(events, ElementsAre("A 5"));

  Interaction().ClearCurrentObject();  // no leave event
  EXPECT_THAT(events, ElementsAre("A 5"));
  EXPECT_TRUE(Game().GetLink(GameCurrentObject).IsEmpty());
}

TEST_F(InteractionTest, SavedObjectIsClickedLater) {
  TEventRecorder a(NewObject("A"), events), b(NewObject("B"), events);
  runtime.control.AddDrawnObject(&a);
  Interaction().SetCurrentObject(&a);
  Interaction().SaveCurrentObject();
  EXPECT_EQ(Game().GetLink(GameSavedObject), a.GetHandle());
  Interaction().SetCurrentObject(&b);
  events.clear();
  Interaction().ClickSavedObject();
  EXPECT_THAT(events, ElementsAre("B 6", "A 1"));  // no enter event for the saved object
  EXPECT_EQ(Interaction().GetCurrentDrawnObject(), &a);

  // After a load the link finds its drawn object again.
  TInteractionState loaded;
  loaded.LoadSavedObject();
  EXPECT_EQ(loaded.GetSavedObject(), &a);
}

struct ActionTextCase {
  std::string command, conjunction;
  bool withItem;
  bool saved;
  std::string expected;
};

TEST_F(InteractionTest, ActionTextNamesCommandItemAndObject) {
  const std::vector<ActionTextCase> cases = {
      {"Use", "with", true, false, "Use key with door"},
      {"Use", "", true, false, "Use door"},  // without a conjunction the item is not shown
      {"Look at", "", false, false, "Look at door"},
      {"", "", false, false, "door"},
      {"Use", "with", true, true, "Use key with chest"},  // the saved object before the one under the cursor
  };
  TEventRecorder door(NewObject("door"), events), chest(NewObject("chest"), events);
  TObjectHandle key = runtime.project.Item("Key");
  runtime.project.NameText(key, ObjectName, "key");
  TObjectHandle verbs = runtime.project.Interface("Verbs");
  runtime.control.scene = nullptr;  // no scene in its menu state
  for (const ActionTextCase& c : cases) {
    SCOPED_TRACE(c.expected);
    TObjectHandle command;
    if (!c.command.empty()) {
      command = runtime.project.Button(verbs, c.command);
      runtime.project.NameText(command, ButtonName, c.command);
      runtime.project.NameText(command, ButtonConjunction, c.conjunction);
    }
    SetCommand(command);
    Game().AddLink(GameUsedItem, c.withItem ? key : TObjectHandle(), false);
    Interaction().SetCurrentObject(&chest);
    Interaction().SaveCurrentObject();
    if (!c.saved) Interaction().Reset();
    Interaction().SetCurrentObject(&door);
    Game().AddLink(GameUsedItem, c.withItem ? key : TObjectHandle(), false);
    EXPECT_EQ(Interaction().GetActionText(), c.expected);
  }
  // The scene's menu state shows none.
  runtime.control.scene = &scene;  // a scene starts in its menu state until a playable scene is shown
  ASSERT_TRUE(scene.IsInMenu());
  EXPECT_EQ(Interaction().GetActionText(), "");
}

TEST_F(InteractionTest, ActionTextFromTheScriptHook) {
  TKesLua lua(runtime.project.game, "");
  ASSERT_TRUE(lua.DoString("function actionText(at) return 'At ' .. at.x .. ',' .. at.y end", "hook"));
  Interaction().SetActionTextHook("actionText");
  runtime.control.DispatchMouseEvent(eEvtMouseMove, {12, 34});
  EXPECT_EQ(Interaction().GetActionText(), "At 12,34");
  runtime.control.scene = &scene;  // the hook answers in menus too
  EXPECT_EQ(Interaction().GetActionText(), "At 12,34");
  Interaction().SetActionTextHook("noSuchFunction");
  EXPECT_EQ(Interaction().GetActionText(), "");
}

TEST(ActionTextPlace, ByTheGamesMode) {
  struct Row {
    int mode;
    TPoint cursor;
    TPoint expected;
  };
  const TSize text{101, 20};
  const TRect rect{200, 400, 240, 30};
  const TSize game{640, 480};
  const std::vector<Row> rows = {
      {eDrawActionTextAtCurrentPos, {100, 50}, {100, 50}},
      {eDrawActionTextAtCurrentPos, {600, 470}, {539, 460}},  // ends exactly at the game's right and bottom edges
      {eDrawActionTextAtRect, {600, 470}, {270, 400}},        // 200 + 120 - 50
      {eDrawNoActionText, {600, 470}, {0, 0}},
      {7, {600, 470}, {0, 0}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(PlaceActionText(row.mode, text, row.cursor, rect, game), row.expected) << "mode " << row.mode;
  // Halving rounds toward minus infinity, also for a damaged negative width.
  EXPECT_EQ(PlaceActionText(eDrawActionTextAtRect, {11, 20}, {}, {0, 0, -5, 10}, game), (TPoint{-3 - 5, 0}));
}

TEST_F(InteractionTest, ActionTextDrawnInTheGamesFontInsideTheGameArea) {
  // A bitmap font of three 8 x 10 letters, one pixel apart.
  TObjectHandle font = runtime.project.game.CreateObject(eFonts, Game(), GameFontLinks);
  TSprite sheet(std::filesystem::path(runtime.project.Picture("letters", 24, 10)));
  sheet.SetTransparency(eTransparencyAlpha, 0);
  font.SetSprite(FontSprite, sheet, 2);
  font.SetString(FontAlphabet, "dor", 2);
  font.SetVRect(FontLetters, {{0, 0, 8, 10}, {8, 0, 8, 10}, {16, 0, 8, 10}}, 2);
  font.SetInt(FontLetterSpacing, 1, 2);
  font.SetInt(FontSpaceWidth, 5, 2);
  Game().AddLink(GameActionTextFont, font, false);
  Game().SetInt(GameDrawActionText, eDrawActionTextAtCurrentPos, 2);
  TFontManager fonts;
  fonts.CreateFonts({font});
  TEventRecorder door(NewObject("door"), events);
  runtime.control.scene = nullptr;
  Interaction().SetCurrentObject(&door);
  runtime.control.SetGameSize(640, 480);
  runtime.control.SetCurrent();  // drawn over the game, without scroll
  runtime.graphics.Clear();
  DrawActionText(fonts, Interaction(), {630, 100}, {640, 480});
  const auto glyphs = runtime.graphics.Sprites();
  ASSERT_EQ(glyphs.size(), 4u);
  // Moved left only as far as needed: "door" ends at the game's right edge.
  EXPECT_FLOAT_EQ(glyphs.back().dest.x + glyphs.back().dest.width, 640.0f);
  EXPECT_FLOAT_EQ(glyphs.front().dest.y, 100.0f);
}

TEST_F(InteractionTest, UseRulesFollowTheActiveCommand) {
  TTestCharacter* hero = AddCharacter("Hero", runtime.project.scene);
  TObjectHandle verbs = runtime.project.Interface("Verbs");
  struct Row {
    int use;  // -1: no command
    bool onCurrent;
    bool objects, characters, excludesHero;
  };
  const std::vector<Row> rows = {
      {-1, false, true, false, false},
      {0, false, true, true, true},
      {0, true, true, true, false},
      {1, false, false, true, true},
      {1, true, false, true, false},
      {2, false, true, false, false},
      {7, false, true, true, true},  // values the editor does not offer: use on everything
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("ButtonUse " + std::to_string(row.use) + (row.onCurrent ? " on current" : ""));
    TObjectHandle command;
    if (row.use >= 0) {
      command = runtime.project.Button(verbs, "Command");
      command.SetInt(ButtonUse, row.use, 2);
      command.SetBool(ButtonUseOnCurrentCharacter, row.onCurrent, 2);
    }
    SetCommand(command);
    const UseRules rules = Interaction().GetUseRules();
    EXPECT_EQ(rules.objectsUsable, row.objects);
    EXPECT_EQ(rules.charactersUsable, row.characters);
    EXPECT_EQ(rules.excludedCharacter == hero->GetHandle(), row.excludesHero);
  }
}

TEST_F(InteractionTest, UsedItemAndItsCursor) {
  TObjectHandle key = runtime.project.Item("Key");
  TObjectHandle coin = runtime.project.Item("Coin");
  Interaction().SetUsedItem(key, true);
  EXPECT_EQ(Game().GetLink(GameUsedItem), key);
  EXPECT_TRUE(Game().GetBool(GameUsedItemPicked));
  Interaction().ClearUsedItemIfEqual(coin);
  EXPECT_EQ(Game().GetLink(GameUsedItem), key);
  Interaction().ClearUsedItem(true);
  EXPECT_TRUE(Game().GetLink(GameUsedItem).IsEmpty());
  EXPECT_FALSE(Game().GetBool(GameUsedItemPicked));

  Interaction().SetUsedItem(coin, false);
  Interaction().ClearUsedItem(true);  // not picked: stays
  EXPECT_EQ(Game().GetLink(GameUsedItem), coin);
  Interaction().ClearUsedItemIfEqual(coin);
  EXPECT_TRUE(Game().GetLink(GameUsedItem).IsEmpty());
  Interaction().SetUsedItem(TObjectHandle(), true);  // nothing to pick
  EXPECT_FALSE(Game().GetBool(GameUsedItemPicked));
  Interaction().DropUsedItem();
  EXPECT_THAT(runtime.control.calls,
              ElementsAre("item cursor Key", "drop item cursor", "drop item cursor", "item cursor none", "drop item cursor"));
}

// A click with a command whose action is not immediate on a far object
// sends the character there; the action runs only when it has arrived.
TEST_F(InteractionTest, WalkThereThenAct) {
  TObjectHandle door = runtime.project.Object(runtime.project.scene, "Door", {100, 50});
  door.SetVPoint(ObjectPolygon, {{90, 40}, {110, 40}, {110, 60}, {90, 60}}, 2);
  TObjectHandle verbs = runtime.project.Interface("Verbs");
  TObjectHandle open = runtime.project.Button(verbs, "Open");
  TObjectHandle opening = runtime.project.OwnAction(door, ObjectActions, "Open door", 6);
  opening.AddLink(ActionCommand, open, false);
  TTestCharacter* hero = AddCharacter("Hero", runtime.project.scene, {10, 10});
  Show(runtime.project.scene);
  SetCommand(open);

  Interaction().SetCurrentObject(scene.FindObject(door));
  Interaction().SendEvent(kEventLeftClick);
  EXPECT_THAT(TGAction::GetRunningActions(), IsEmpty());
  EXPECT_EQ(hero->GetHandle().GetLink(CharacterDestinationObject), door);
  EXPECT_EQ(Game().GetLink(GameDestinationCommand), open);
  EXPECT_EQ(Game().GetInt(GameDestinationEvent), kEventLeftClick);

  // Another character arriving there changes nothing.
  TTestCharacter* other = AddCharacter("Other", runtime.project.scene, {100, 50});
  Interaction().ExecuteDestinationOnObject(other->GetHandle(), door);
  EXPECT_THAT(TGAction::GetRunningActions(), IsEmpty());

  hero->GetHandle().Get()->SetPoint(CharacterPosition, {100, 50}, 2);
  Interaction().ExecuteDestinationOnObject(hero->GetHandle(), door);
  ASSERT_EQ(TGAction::GetRunningActions().size(), 1u);
  EXPECT_EQ(TGAction::GetRunningActions().front()->GetDataObject(), opening);
}
