// The action parts of interfaces, items, dialogs and savegames, each run by
// a running action the way the game runs them.
#include <gtest/gtest.h>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/interfaces/buttonGame.h"
#include "ksplayer/interfaces/interfaceEvth.h"
#include "ksplayer/interfaces/uiFixture.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/traceFlags.h"
#include "kstables/button.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_drawn_object.h"

namespace {

using namespace xmlname;

// A shown scene whose fade and menu state a test sets.
class TSceneStub : public THScene {
 public:
  // Drives the interface, item, cursor, dialog and savegame action parts through actions built by
  // TActionBuilder and run for one frame. The tests then check the project's links and fields and
  // the lines that the fixture's game control records in shell. TSceneStub lets a test set the
  // shown scene's fading and menu flags; the constructor points ui.control.scene at it and makes
  // Hero the current character, so parts that act on interfaces or items act on him. Run numbers
  // each action's name, so an expected warning can quote that name and the action's id. Tests that
  // add drawn objects to the control remove them again before those local objects are destroyed.
  void SetFading(bool fading) { fading_ = fading; }
  void SetInMenu(bool inMenu) { inMenu_ = inMenu; }
};

class InterfaceCommandsTest : public ::testing::Test {
 protected:
  // build is initialized from project, which is declared before it and refers into ui.
  InterfaceCommandsTest() : build(project) {
    hero = project.Character("Hero", project.scene);
    // Interface and item parts look at the current character, so every test starts with Hero in
    // that role.
    project.gameObject.AddLink(GameCurrentCharacter, hero, false);
    // Out of the menu, SetCursor uses the command's cursor; one test switches this on to get the
    // scene's cursor instead.
    scene.SetInMenu(false);
    ui.control.scene = &scene;
  }
  // Runs an action of these parts for one frame.
  TObjectHandle Run(const std::vector<TPartSpec>& parts) {
    // ++actions gives each action a distinct name: Action 1, Action 2, and so on.
    TObjectHandle action = build.Action("Action " + std::to_string(++actions), parts);
    TGAction::AddRunningAction(action);
    // Returns the stored action, so a test can build the exact warning text from its name and id.
    TActionBuilder::Frame(ui.runtime.clock, 10);
    return action;
  }
  TObjectHandle InterfaceOfClass(const std::string& name, const TObjectHandle& interfaceClass) {
    TObjectHandle made = project.Interface(name);
    made.AddLink(InterfaceInterfaceClass, interfaceClass, false);
    return made;
  }
  TObjectHandle Class(const std::string& name) {
    // Classes are kept under the game object in GameInterfaceClasses.
    TObjectHandle made = project.game.CreateObject(eInterfaceClasses, project.gameObject, GameInterfaceClasses);
    made.SetName(TUtf8String(name));
    return made;
  }
  TObjectList Links(const TObjectHandle& object, int field) {
    TObjectList list;
    object.GetLinks(field, 0, list);
    return list;
  }

  TUiFixture ui;
  // A reference into ui, which must therefore be declared first.
  TTestProject& project = ui.runtime.project;
  TActionBuilder build;
  TSceneStub scene;
  TObjectHandle hero;
  int actions = 0;
};

TEST_F(InterfaceCommandsTest, SetCommandChoosesTheActiveCommand) {
  TObjectHandle bar = project.Interface("Bar");
  TObjectHandle walk = project.Button(bar, "Walk");
  TObjectHandle look = project.Button(bar, "Look");
  TObjectHandle take = project.Button(bar, "Take");
  // walk is the standard command that modes 1 and 2 fall back to.
  bar.AddLink(InterfaceStandardCommand, walk, false);
  THInterface shown(bar);
  // Mode 0 makes the named button the game's active command.
  Run({{eCmdSetCommand, take, {}, 0}});
  EXPECT_EQ(project.gameObject.GetLink(GameActiveCommand), take);
  // The game control's reaction stands in for the interface's here.
  bar.AddLink(InterfaceActiveCommand, take, true);
  // Mode 1 ignores the object and expects the interface's standard command, walk.
  Run({{eCmdSetCommand, {}, {}, 1}});
  EXPECT_EQ(bar.GetLink(InterfaceActiveCommand), walk);
  project.gameObject.AddLink(GameActiveCommand, take, false);
  bar.AddLink(InterfaceActiveCommand, take, true);
  Run({{eCmdSetCommand, {}, {}, 2}});  // the last one: round to the first
  EXPECT_EQ(bar.GetLink(InterfaceActiveCommand), walk);
  // Unknown mode 7 changes nothing: walk stays active although look is named.
  Run({{eCmdSetCommand, look, {}, 7}});
  EXPECT_EQ(bar.GetLink(InterfaceActiveCommand), walk);
}

TEST_F(InterfaceCommandsTest, HighlightObjectLeavesTheActiveCommandLit) {
  TObjectHandle bar = project.Interface("Bar");
  TObjectHandle walk = project.Button(bar, "Walk");
  TObjectHandle look = project.Button(bar, "Look");
  bar.AddLink(InterfaceActiveCommand, walk, false);
  THInterface shown(bar);
  // Adding the buttons as drawn objects lets FindCharacterAnywhere find them for the lit check.
  for (THButton* button : shown.GetButtons()) ui.control.AddDrawnObject(button);
  auto lit = [&](const TObjectHandle& object) {
    return static_cast<TMButton*>(ui.control.FindCharacterAnywhere(object))->IsHighlighted();
  };
  // Mode 1 lights the button and mode 0 unlights it.
  Run({{eCmdHighlightObject, look, {}, 1}});
  EXPECT_TRUE(lit(look));
  Run({{eCmdHighlightObject, look, {}, 0}});
  EXPECT_FALSE(lit(look));
  // walk is the active command, so unlighting it still leaves it lit.
  Run({{eCmdHighlightObject, walk, {}, 0}});
  EXPECT_TRUE(lit(walk));
  Run({{eCmdHighlightObject, project.Object(project.scene, "Nothing drawn"), {}, 1}});  // nothing to light
  // Removed before shown is destroyed, so the control is not left pointing at its buttons.
  for (THButton* button : shown.GetButtons()) ui.control.RemoveDrawnObject(button);
}

TEST_F(InterfaceCommandsTest, ShowHideAndFadeFindTheInterfaceOfTheirClass) {
  TObjectHandle main = Class("Main"), items = Class("Items"), other = Class("Other");
  TObjectHandle bar = InterfaceOfClass("Bar", main);
  TObjectHandle bag = InterfaceOfClass("Bag", items);
  // The part searches the current character's interfaces for the one of the given class; here bag
  // is the only Items interface.
  hero.SetLinks(CharacterInterfaces, {bar, bag}, false);
  // Run in order on bag: 1 hides it, 0 shows it, 2 toggles it twice (hidden, then shown), and 5
  // leaves it shown.
  const std::pair<int, bool> cases[] = {{1, false}, {0, true}, {2, false}, {2, true}, {5, true}};
  for (const auto& [mode, visible] : cases) {
    Run({{eCmdShowHideInterface, items, {}, mode}});
    EXPECT_EQ(bag.GetBool(InterfaceVisible), visible) << mode;
  }
  // bar, of another class, is not touched by any of these parts.
  EXPECT_TRUE(bar.GetBool(InterfaceVisible));

  THInterface shownBag(bag);
  // Listing shownBag makes it the shown interface that the fade part adjusts.
  ui.control.shownInterfaces = {&shownBag};
  // A 30 with a time of 0 sets the alpha at once, as a fraction: 30 becomes 0.3.
  Run({{eCmdFadeInterface, items, {}, 30, 0}});
  EXPECT_FLOAT_EQ(shownBag.GetAlpha(), 0.3f);
  // With 1000 ms the time is stored on the interface object instead of being finished at once.
  Run({{eCmdFadeInterface, items, {}, 100, 1000}});
  EXPECT_EQ(bag.GetInt(InterfaceTimeToDestVisibility), 1000);

  // Action tracing must be on for the warnings below to be logged.
  SetDebugTraceFlags(kTraceActions);
  TLogCapture log;
  // No interface of class Other is in Hero's list, so the part warns and names the class, the
  // action and the current character.
  TObjectHandle missing = Run({{eCmdShowHideInterface, other, {}, 1}});
  EXPECT_TRUE(log.HasWarning("Could not find interface with class 'Other' for action part SHOW_HIDE_INTERFACE in action '" +
                             std::string(missing.GetName().CStr()) + "' (data id: " +
                             std::to_string(missing.GetObjectId().GetObjectId()) + "). Current character is 'Hero' (id: " +
                             std::to_string(hero.GetObjectId().GetObjectId()) + ").",
                             false));
  // An empty class is named 'Empty', and the expected text ends after the action's id without the
  // current-character sentence.
  TObjectHandle faded = Run({{eCmdFadeInterface, {}, {}, 0, 0}});
  EXPECT_TRUE(log.HasWarning("Could not find interface with class 'Empty' for action part FADE_INTERFACE in action '" +
                             std::string(faded.GetName().CStr()) + "' (data id: " +
                             std::to_string(faded.GetObjectId().GetObjectId()) + "). ",
                             false));
}

TEST_F(InterfaceCommandsTest, ReplaceInterfaceKeepsTheScrollPosition) {
  TObjectHandle main = Class("Main"), items = Class("Items");
  TObjectHandle bag = InterfaceOfClass("Bag", items);
  TObjectHandle bar = InterfaceOfClass("Bar", main);
  TObjectHandle chest = InterfaceOfClass("Chest", items);
  // bag comes first, so the expected list shows where the replacement is put.
  hero.SetLinks(CharacterInterfaces, {bag, bar}, false);
  bag.SetInt(InterfaceItemsScrollPosition, 3, kWriteOnChange);
  // chest has the same class as bag: bag leaves the list, chest is appended after bar, and bag's
  // scroll position 3 is carried over.
  Run({{eCmdReplaceInterface, chest}});
  EXPECT_EQ(Links(hero, CharacterInterfaces), (TObjectList{bar, chest}));
  EXPECT_EQ(chest.GetInt(InterfaceItemsScrollPosition), 3);
}

TEST_F(InterfaceCommandsTest, CursorAndHidingFlags) {
  // Mode 1 sets both flags.
  Run({{eCmdHideCursor, {}, {}, 1}, {eCmdHideInterfaces, {}, {}, 1}});
  EXPECT_TRUE(project.gameObject.GetBool(GameHideCursor));
  EXPECT_TRUE(project.gameObject.GetBool(GameHideInterfaces));
  // Mode 0 clears the cursor flag, and mode 2 of HideInterfaces clears its flag.
  Run({{eCmdHideCursor, {}, {}, 0}, {eCmdHideInterfaces, {}, {}, 2}});
  EXPECT_FALSE(project.gameObject.GetBool(GameHideCursor));
  EXPECT_FALSE(project.gameObject.GetBool(GameHideInterfaces));

  TObjectHandle pointer = project.Cursor("Pointer");
  Run({{eCmdSetCursor, pointer}});
  Run({{eCmdSetCursor}});  // no active command: nothing
  TObjectHandle look = project.Button(project.Interface("Bar"), "Look");
  project.gameObject.AddLink(GameActiveCommand, look, false);
  // With look active, the cursor comes from the command.
  Run({{eCmdSetCursor}});
  TObjectHandle menuCursor = project.Cursor("Menu");
  project.scene.AddLink(SceneCursor, menuCursor, false);
  // In a menu the scene's own cursor is used instead.
  scene.SetInMenu(true);
  Run({{eCmdSetCursor}});
  // Three lines: the empty SetCursor run with no active command added none.
  EXPECT_EQ(ui.control.shell, (std::vector<std::string>{
                                  "cursor " + std::to_string(pointer.GetObjectId().GetObjectId()) + " of a cursor",
                                  "cursor " + std::to_string(look.GetObjectId().GetObjectId()) + " of a command",
                                  "cursor " + std::to_string(menuCursor.GetObjectId().GetObjectId()) + " of a cursor"}));
}

TEST_F(InterfaceCommandsTest, ItemsComeAndGo) {
  TObjectHandle key = project.Item("Key"), rope = project.Item("Rope");
  TObjectHandle gardener = project.Character("Gardener", project.scene);
  // Key is added twice but listed once, and items keep the order in which they were added.
  Run({{eCmdAddRemoveItem, key, {}, 0}, {eCmdAddRemoveItem, rope, {}, 0}, {eCmdAddRemoveItem, key, {}, 0}});
  EXPECT_EQ(Links(hero, CharacterItems), (TObjectList{key, rope}));
  // The second object names the character that receives the item; Hero keeps his own rope.
  Run({{eCmdAddRemoveItem, rope, gardener, 0}});
  EXPECT_EQ(Links(gardener, CharacterItems), TObjectList{rope});

  // A removed item is no longer the used item.
  Run({{eCmdSetUsedItem, key, {}, 0}});
  EXPECT_EQ(project.gameObject.GetLink(GameUsedItem), key);
  // Mode 1 removes the item and clears the used item.
  Run({{eCmdAddRemoveItem, key, {}, 1}});
  EXPECT_TRUE(project.gameObject.GetLink(GameUsedItem).IsEmpty());
  EXPECT_EQ(Links(hero, CharacterItems), TObjectList{rope});

  // Gardener's rope goes to Hero, who already has one, so his list stays a single rope and
  // Gardener's list empties.
  Run({{eCmdGiveAllItems, gardener, hero}});
  EXPECT_EQ(Links(hero, CharacterItems), TObjectList{rope});
  EXPECT_TRUE(Links(gardener, CharacterItems).empty());
  // Mode 1 also sets the picked flag.
  Run({{eCmdSetUsedItem, rope, {}, 1}});
  EXPECT_TRUE(project.gameObject.GetBool(GameUsedItemPicked));
  // Clears Hero's items and the used item, which was rope.
  Run({{eCmdClearItems}});
  EXPECT_TRUE(Links(hero, CharacterItems).empty());
  EXPECT_TRUE(project.gameObject.GetLink(GameUsedItem).IsEmpty());
}

TEST_F(InterfaceCommandsTest, TheSavedObjectIsKeptClickedAndCleared) {
  TObjectHandle door = project.Object(project.scene, "Door");
  TObjectHandle opened = build.Value("Opened", 0);
  TObjectHandle open = project.OwnAction(door, ObjectActions, "Open", 0);
  build.Part(open, {eCmdSetValue, opened, {}, 0, 1});
  TTestDrawnObject drawn(door);
  ui.control.AddDrawnObject(&drawn);
  // The object under the pointer is the one that SaveObject stores.
  ui.control.interaction.SetCurrentObject(&drawn);
  Run({{eCmdSaveObject}});
  EXPECT_EQ(project.gameObject.GetLink(GameSavedObject), door);
  ui.control.interaction.ClearCurrentObject();
  // Clicking the saved object makes its drawn object current again.
  Run({{eCmdClickSavedObject}});
  EXPECT_EQ(ui.control.interaction.GetCurrentDrawnObject(), &drawn);
  Run({{eCmdClearSavedObject}});
  EXPECT_TRUE(project.gameObject.GetLink(GameSavedObject).IsEmpty());
  // Both the interaction and the control drop drawn before it is destroyed at the end of the test.
  ui.control.interaction.ForgetDrawnObject(&drawn);
  ui.control.RemoveDrawnObject(&drawn);
}

TEST_F(InterfaceCommandsTest, ADialogEndedInTheSameCallIsNotStartedAgain) {
  TObjectHandle dialog = project.game.CreateObject(eDialogs, hero, CharacterDialogs);
  dialog.SetName(TUtf8String("Talk"));
  // The end comes first in the same action, so the start that follows is dropped and no dialog is
  // running.
  Run({{eCmdEndDialog}, {eCmdStartDialog, dialog}});
  EXPECT_TRUE(ui.control.GetDialog().IsEmpty());
  Run({{eCmdStartDialog, dialog}});
  EXPECT_EQ(ui.control.GetDialog(), dialog);
  // Only the start in its own action reached the control.
  EXPECT_EQ(ui.control.CallsStartingWith("start dialog"), std::vector<std::string>{"start dialog Talk"});
  TObjectList languages;
  project.gameObject.GetLinks(GameLanguages, 0, languages);
  TObjectHandle german = project.game.CreateObject(eLanguages, project.gameObject, GameLanguages);
  // The new language becomes the game's standard language.
  Run({{eCmdChangeLanguage, german}});
  EXPECT_EQ(project.gameObject.GetLink(GameStandardLanguage), german);
}

TEST_F(InterfaceCommandsTest, SavegameCommandsNameTheirSlots) {
  // Delete mode 0 is recorded as delete -1 and mode 1 as delete 5; scrolling records nothing in
  // shell.
  Run({{eCmdDeleteSavegame, {}, {}, 0, 5}, {eCmdDeleteSavegame, {}, {}, 1, 5}, {eCmdScrollSavegames, {}, {}, 1}});
  Run({{eCmdLoadSaveAutosave, {}, {}, 0, 100}});  // no such slot: nothing loaded, the action ends
  // The load ends the action, so the QuitGame part after it never runs.
  TObjectHandle loading = Run({{eCmdLoadSaveAutosave, {}, {}, 0, 7}, {eCmdQuitGame}});
  EXPECT_FALSE(ui.control.IsQuitRequested());
  // Saving an autosave adds nothing to shell, which stays at the three lines checked next.
  Run({{eCmdLoadSaveAutosave, {}, {}, 1, -1, 1}});
  EXPECT_EQ(ui.control.shell, (std::vector<std::string>{"delete -1", "delete 5", "load 7"}));

  // While a scene change fades the parts are dropped with a warning.
  scene.SetFading(true);
  SetDebugTraceFlags(kTraceActions);
  TLogCapture log;
  TObjectHandle faded = Run({{eCmdLoadSaveGame, {}, {}, 0}, {eCmdLoadSaveAutosave, {}, {}, 1, 3, 1}});
  // Neither part reached the shell while the scene faded.
  EXPECT_EQ(ui.control.shell.size(), 3u);
  EXPECT_TRUE(log.HasWarning("'Load/Save game' action part of action '" + std::string(faded.GetName().CStr()) +
                                 "' (data id: " + std::to_string(faded.GetObjectId().GetObjectId()) +
                                 ") was not executed because scene is currently faded.",
                             false));
  EXPECT_TRUE(log.HasWarning("'Load/Save autosave' action part", true));
}

// What the savegame holds of the action that saves: the part index and
// whether it is done, as the state is written.
TEST_F(InterfaceCommandsTest, ASaveKeepsOrLeavesOutTheSavingAction) {
  // Each case runs one action and checks, at the moment of the save, which part index the savegame
  // would hold.
  struct TCase {
    const char* name;
    std::vector<TPartSpec> parts;
    int savedIndex;     // -1: the action is not in the savegame
    bool lastPartRan;
    bool runsAfterward;
  };
  // marker records whether the part after the save ran.
  TObjectHandle marker = build.Value("Marker", 0);
  const TPartSpec mark{eCmdSetValue, marker, {}, 0, 1};
  // A long pause keeps an action that goes on still listed after the frame.
  const TPartSpec wait{eCmdPause, {}, {}, 1000};
  const TCase cases[] = {
      {"save and continue", {{eCmdLoadSaveGame, {}, {}, 1, 1}, mark, wait}, 1, true, true},
      {"save and continue as the last part", {mark, {eCmdLoadSaveGame, {}, {}, 1, 1}}, -1, true, false},
      {"save and end as the last part but one", {{eCmdLoadSaveGame, {}, {}, 1, 0}, mark}, -1, true, false},
      // The parts after it run up to the one that waits; the action then ends.
      {"save and end before a waiting part", {{eCmdLoadSaveGame, {}, {}, 1, 0}, mark, wait}, -1, true, false},
      {"autosave keeping the action", {{eCmdLoadSaveAutosave, {}, {}, 1, 4, 1}, mark, wait}, 1, true, true},
      // Unlike the menu save, the autosave goes on after leaving itself out.
      {"autosave leaving it out", {{eCmdLoadSaveAutosave, {}, {}, 1, 4, 0}, mark, wait}, -1, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    marker.SetInt(ValueInt, 0, kWriteOnChange);
    TObjectHandle action = build.Action(c.name, c.parts);
    // -2 remains only if the save is never made; every case expects 1 or -1.
    int savedIndex = -2;
    // Runs inside the save: prepares the running actions as the save would, then records the part
    // index unless the action is marked not saved.
    ui.control.onSave = [&] {
      TGAction::PrepareRunningActionsForSave();
      TGAction* running = TGAction::FindRunningAction(action);
      // An index of 1 points at the part after the save, which was at index 0.
      savedIndex = running && !running->GetActiveObject().Get()->IsNotSaved()
                       ? running->GetActiveObject().GetInt(ActionActionPartIndex)
                       : -1;
    };
    TGAction::AddRunningAction(action);
    TActionBuilder::Frame(ui.runtime.clock, 10);
    EXPECT_EQ(savedIndex, c.savedIndex);
    EXPECT_EQ(marker.GetInt(ValueInt), c.lastPartRan ? 1 : 0);
    // Whether the action is still listed after the frame.
    EXPECT_EQ(TActionBuilder::IsListed(action), c.runsAfterward);
    // Leaves no running action for the next case.
    TGAction::DeleteAllRunningActions();
  }
}

}  // namespace
