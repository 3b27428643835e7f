// Object events: the candidate execution types per event, which action
// matches the command and the used item, immediate actions against walking
// there first, the retry of double clicks and holds as clicks, the used
// item's own actions, and the default behaviour (walking, comments, giving,
// the command going back to the standard one); items picked up and dragged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "datastruct/kestrovaneobject.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/interfaces/itemGame.h"
#include "ksplayer/scenes/objectGame.h"
#include "kstables/button.h"
#include "sceneFixture.h"

using namespace xmlname;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A scene object whose candidate collection a test can call.
class TProbeObject : public TGObject {
 public:
  using TGObject::TGObject;
  using TGObject::CollectExecutionTypes;
  // ReceiveItem's answer; the give case sets it to true so the object takes the item without
  // needing a real receiver.
  bool receives = false;
  bool ReceiveItem(TObjectEvent&) override { return receives; }
};

class ObjectEventTest : public ::testing::Test, protected TSceneFixture {
 protected:
  // The scene shared by every test: Verbs with Walk as its standard command and Use as its active
  // one, a Key item, a Door at (100, 50), and a hero at the origin. The hero therefore starts far
  // from the door until Near(true) puts it on the door's point.
  ObjectEventTest() {
    verbs = runtime.project.Interface("Verbs");
    walk = runtime.project.Button(verbs, "Walk");
    use = runtime.project.Button(verbs, "Use");
    verbs.AddLink(InterfaceStandardCommand, walk, false);
    verbs.AddLink(InterfaceActiveCommand, use, false);
    key = runtime.project.Item("Key");
    door = runtime.project.Object(runtime.project.scene, "Door", {100, 50});
    hero = AddCharacter("Hero", runtime.project.scene, {0, 0});
  }

  // Adds an owned action of the given execution type to the owner's ObjectActions. The command and
  // fixture links are added only when the handles are not empty, so an empty handle leaves that
  // link unset.
  TObjectHandle Action(const TObjectHandle& owner, const std::string& name, int type, const TObjectHandle& command = {},
                       const TObjectHandle& fixture = {}) {
    TObjectHandle action = runtime.project.OwnAction(owner, ObjectActions, name, type);
    if (!command.IsEmpty()) action.AddLink(ActionCommand, command, false);
    if (!fixture.IsEmpty()) action.AddLink(ActionFixture, fixture, false);
    return action;
  }
  // Marks the fixture link as "any" instead of naming one object. The handle comes in by value and
  // goes back out, so the call can wrap an Action call.
  TObjectHandle AnyFixture(TObjectHandle action) {
    action.SetLinkAny(ActionFixture, false);
    return action;
  }
  // Near puts the hero exactly on the door's point or back at the origin. The tables below read
  // the first position as near and the second as far.
  void Near(bool near) { hero->GetHandle().Get()->SetPoint(CharacterPosition, near ? TPoint{100, 50} : TPoint{0, 0}, 2); }
  // Events always name the hero as the acting character. The picked flag is true only in cases
  // whose item field is 2.
  TObjectEvent Event(int kind, const TObjectHandle& command, const TObjectHandle& item = {}, bool picked = false) {
    return TObjectEvent(kind, command, item, picked, hero);
  }
  // The names of the running actions, in start order.
  static std::vector<std::string> Running() {
    std::vector<std::string> names;
    for (const auto& action : TGAction::GetRunningActions()) names.push_back(action->GetDataObject().GetName().CStr());
    return names;
  }
  // Reads the destination-object link that a walk sets. Tests that send several events clear it
  // first, so each event is judged by its own walk.
  bool WalksToDoor() { return hero->GetHandle().GetLink(CharacterDestinationObject) == door; }

  TObjectHandle verbs, walk, use, key, door;
  TTestCharacter* hero;
};

// One row per event. kind is the event kind number, item is 0, 1 or 2 as marked, menu sets
// SceneIsMenu, near places the hero, and standard picks Walk instead of Use. candidates is the
// exact ordered list expected, and the flags are what EventResult must report.
struct CandidateCase {
  const char* name;
  int kind;
  int item;  // 0 none, 1 held, 2 picked
  bool menu, near, standard;
  std::vector<int> candidates;
  bool comment, itemPicked, walkAllowed;
};

}  // namespace

// In a menu, a click keeps only its first candidate, while right click, double click and middle
// click keep only their last. Holding an item replaces the click's tail with 11, 21, 19, 22, and
// picking it replaces it with 3, 25, 20, 26. comment is set near with Use, or near with any
// command while an item is held. walkAllowed is false only for enter, leave and the wheel.
TEST_F(ObjectEventTest, CandidatesPerEventKind) {
  const std::vector<CandidateCase> cases = {
      {"click, far", 1, 0, false, false, false, {7, 10, 18}, false, false, true},
      {"click, near", 1, 0, false, true, false, {7, 10, 18}, true, false, true},
      {"click, near, standard command", 1, 0, false, true, true, {7, 10, 18}, false, false, true},
      {"click with picked item", 1, 2, false, true, false, {7, 3, 25, 20, 26}, true, true, true},
      {"click with held item, far", 1, 1, false, false, false, {7, 11, 21, 19, 22}, false, false, true},
      {"click with item, standard command", 1, 1, false, true, true, {7, 11, 21, 19, 22}, true, false, true},
      {"click in a menu", 1, 1, true, true, false, {7}, false, false, true},
      {"right click", 2, 0, false, false, false, {0, 16}, false, false, true},
      {"right click in a menu", 2, 0, true, false, false, {16}, false, false, true},
      {"double click", 3, 0, false, false, false, {12, 13}, false, false, true},
      {"double click in a menu", 3, 0, true, false, false, {13}, false, false, true},
      {"hold", 4, 0, false, false, false, {14, 15}, false, false, true},
      {"enter", 5, 0, false, true, false, {1}, false, false, false},
      {"leave", 6, 0, false, true, false, {2}, false, false, false},
      {"middle click", 7, 0, false, false, false, {33, 34}, false, false, true},
      {"middle click in a menu", 7, 0, true, false, false, {34}, false, false, true},
      {"wheel up", 8, 0, false, false, false, {35}, false, false, false},
      {"wheel down", 9, 0, false, false, false, {36}, false, false, false},
      {"no event", 0, 0, false, false, false, {}, false, false, true},
  };
  // One probe serves every case. Each case resets the menu flag and the hero's place, and starts
  // from an empty candidate list and a fresh EventResult, so no case sees another's output.
  TProbeObject object(door);
  for (const CandidateCase& c : cases) {
    SCOPED_TRACE(c.name);
    runtime.project.scene.SetBool(SceneIsMenu, c.menu, 2);
    Near(c.near);
    std::vector<int> candidates;
    EventResult result;
    object.CollectExecutionTypes(Event(c.kind, c.standard ? walk : use, c.item ? key : TObjectHandle(), c.item == 2),
                                 candidates, result);
    EXPECT_THAT(candidates, ElementsAreArray(c.candidates));
    EXPECT_EQ(result.near, c.near);
    EXPECT_EQ(result.comment, c.comment);
    EXPECT_EQ(result.itemPicked, c.itemPicked);
    EXPECT_EQ(result.walkAllowed, c.walkAllowed);
  }
}

// started lists the action names expected running right after HandleEvent. walksThere tells
// whether the hero's destination object became the door.
struct MatchCase {
  const char* name;
  int kind;
  int item;  // 0 none, 1 held, 2 picked
  bool near;
  std::vector<std::string> started;
  bool walksThere;
};

// Door actions: "Use door" (6, Use, no fixture), "Key on door" (6, Use, Key),
// "Anything on door" (6, Use, any), "Quick key" (17, Use, Key), "Dropped key"
// (3, Key), "Double" (13); the key's own "Key on this" (27, fixture Door).
TEST_F(ObjectEventTest, FirstMatchingActionRunsNowOrAfterTheWalk) {
  // Traced: with no item near the door, "Use door" runs. With the key held near, "Key on door"
  // runs instead of the fixture-less "Use door", the any-fixture action and "Quick key". The same
  // events far away start nothing and only set the walk, while the double click's "Double" runs
  // even far away.
  const std::vector<MatchCase> cases = {
      {"command, near", 1, 0, true, {"Use door"}, false},
      {"command, far: walk first", 1, 0, false, {}, true},
      {"command with the item, near", 1, 1, true, {"Key on door"}, false},
      // "Key on door" comes before "Quick key": the first match decides.
      {"command with the item, far: walk first", 1, 1, false, {}, true},
      {"picked item dropped, near", 1, 2, true, {"Dropped key"}, false},
      {"double click: its immediate action", 3, 0, false, {"Double"}, false},
      {"hold retried as a click, near", 4, 0, true, {"Use door"}, false},
      {"right click: nothing matches, the walk is the default", 2, 0, false, {}, true},
      {"right click where it stands: nothing", 2, 0, true, {}, false},
  };
  // The order in which actions are added is the order the search meets them. The key events
  // therefore reach "Key on door" before "Anything on door" and "Quick key", all of which share
  // Use.
  Action(door, "Use door", 6, use);
  Action(door, "Key on door", 6, use, key);
  AnyFixture(Action(door, "Anything on door", 6, use));
  Action(door, "Quick key", 17, use, key);
  Action(door, "Dropped key", 3, {}, key);
  Action(door, "Double", 13);
  // A single TGObject handles every case. The destination link is cleared before each event and
  // the running actions after it, because both outlast HandleEvent.
  TGObject object(door);
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Near(c.near);
    hero->GetHandle().Get()->ClearLink(CharacterDestinationObject, false);
    TObjectEvent event = Event(c.kind, use, c.item ? key : TObjectHandle(), c.item == 2);
    object.HandleEvent(event);
    EXPECT_THAT(Running(), ElementsAreArray(c.started));
    EXPECT_EQ(WalksToDoor(), c.walksThere);
    // Running actions stay in TGAction's list across calls, so without this each case would also
    // list the actions started by the cases before it.
    TGAction::DeleteAllRunningActions();
  }
}

TEST_F(ObjectEventTest, AnyFixtureActsOnlyWhereTheCharacterStands) {
  AnyFixture(Action(door, "Anything on door", 6, use));
  TGObject object(door);
  TObjectEvent far = Event(kEventLeftClick, use, key);
  object.HandleEvent(far);
  EXPECT_THAT(Running(), IsEmpty());
  EXPECT_TRUE(WalksToDoor());  // the default behaviour walks there
  // Moving the hero onto the door is the only change; the second event is otherwise identical, and
  // the walk set by the first event does not stop the action from running now.
  Near(true);
  TObjectEvent near = Event(kEventLeftClick, use, key);
  object.HandleEvent(near);
  EXPECT_THAT(Running(), ElementsAre("Anything on door"));
}

// Type 7 is the first candidate of a plain click in the candidate table and is not among a double
// click's 12 and 13. "Look" running while the hero is far shows the double click was tried again
// as a click.
TEST_F(ObjectEventTest, DoubleClickRetriedAsClick) {
  Action(door, "Look", 7);
  TGObject object(door);
  TObjectEvent event = Event(kEventLeftDoubleClick, use);
  object.HandleEvent(event);
  EXPECT_THAT(Running(), ElementsAre("Look"));
}

// The key owns two actions, both with the door as fixture. A picked key starts only the type-27
// one, and a held key with Use starts only the type-23 one, which also names the command.
TEST_F(ObjectEventTest, UsedItemsOwnActionsNameThisObject) {
  TObjectHandle dropped = runtime.project.OwnAction(key, ObjectActions, "Key on this", 27);
  dropped.AddLink(ActionFixture, door, false);
  TObjectHandle other = runtime.project.OwnAction(key, ObjectActions, "Key with command", 23);
  other.AddLink(ActionCommand, use, false);
  other.AddLink(ActionFixture, door, false);
  TGObject object(door);
  Near(true);
  TObjectEvent picked = Event(kEventLeftClick, use, key, true);
  object.HandleEvent(picked);
  EXPECT_THAT(Running(), ElementsAre("Key on this"));
  TGAction::DeleteAllRunningActions();
  TObjectEvent held = Event(kEventLeftClick, use, key, false);
  object.HandleEvent(held);
  EXPECT_THAT(Running(), ElementsAre("Key with command"));
}

// The hero stands 100 below the door in y, so an immediate action would run without a walk. With
// alignment switched on, the hero's walk is stopped once and its direction is set towards the
// door.
TEST_F(ObjectEventTest, CharacterTurnsToImmediateActionsWhenAsked) {
  Action(door, "Quick", 17, use);
  Game().SetBool(GameAlignCharacterOnImExecution, true, 2);
  TGObject object(door);
  hero->GetHandle().Get()->SetPoint(CharacterPosition, {100, 150}, 2);
  TObjectEvent event = Event(kEventLeftClick, use);
  object.HandleEvent(event);
  EXPECT_THAT(Running(), ElementsAre("Quick"));
  EXPECT_THAT(hero->calls, ElementsAre("stop walking 1"));
  EXPECT_EQ(hero->GetHandle().GetInt(CharacterDirection), 90);  // straight up
}

// Per the candidate table, enter's only candidate is 1 and leave's is 2. So only "Hover" runs
// although both events are sent, and neither event may walk.
TEST_F(ObjectEventTest, EnterAndLeaveNeverWalkCommentOrTurn) {
  Action(door, "Hover", 1);
  TGObject object(door);
  Near(true);
  for (int kind : {kEventMouseEnters, kEventMouseLeaves}) {
    TObjectEvent event = Event(kind, use);
    object.HandleEvent(event);
  }
  EXPECT_THAT(Running(), ElementsAre("Hover"));
  EXPECT_THAT(hero->calls, IsEmpty());
  EXPECT_FALSE(WalksToDoor());
}

// Traced: the standard command far away sets a walk, and on arrival it says nothing because the
// table gives the standard command near no comment. Use near the door gives one comment. A give
// that the object accepts adds none.
TEST_F(ObjectEventTest, DefaultBehaviourWalksOrComments) {
  TGObject object(door);
  // The standard command on a far object without actions walks there; on
  // arrival nothing runs and nothing is said.
  TObjectEvent stroll = Event(kEventLeftClick, walk);
  object.HandleEvent(stroll);
  EXPECT_TRUE(WalksToDoor());
  Near(true);
  TObjectEvent arrived = Event(kEventLeftClick, walk);
  object.HandleEvent(arrived);
  EXPECT_THAT(hero->calls, IsEmpty());
  // Another command where the character stands: a comment.
  TObjectEvent other = Event(kEventLeftClick, use);
  object.HandleEvent(other);
  EXPECT_THAT(hero->calls, ElementsAre("comment Use"));
  // A give command with an item the object takes: no comment.
  TProbeObject taker(door);
  taker.receives = true;
  // This changes the shared Use button into a give command for the rest of the test. With receives
  // set, the probe takes the key, so the comment list stays at one entry.
  use.Get()->SetInt(ButtonCommandType, eButtonGive, 2);
  TObjectEvent give = Event(kEventLeftClick, use, key);
  taker.HandleEvent(give);
  EXPECT_THAT(hero->calls, ElementsAre("comment Use"));
}

// In a menu a click's only candidate is 7, so the type-6 action linked to Use never matches. "Menu
// item" runs, and no walk is set even though the hero is far.
TEST_F(ObjectEventTest, MenuScenesOnlyRunImmediateClicksAndNoDefault) {
  runtime.project.scene.SetBool(SceneIsMenu, true, 2);
  Action(door, "Use door", 6, use);
  Action(door, "Menu item", 7);
  TGObject object(door);
  TObjectEvent event = Event(kEventLeftClick, use);
  object.HandleEvent(event);
  EXPECT_THAT(Running(), ElementsAre("Menu item"));
  EXPECT_FALSE(WalksToDoor());
}

// What the interface's command returns to after an event, by
// GameCommandBehaviour; the used item is cleared whenever that is reached.
TEST_F(ObjectEventTest, CommandReturnsToTheStandardOneByBehaviour) {
  // behaviour is the GameCommandBehaviour value, executed tells whether an action matches, and
  // resets tells whether the active command is expected back at Walk.
  struct Row {
    int behaviour;
    bool executed;
    bool resets;
  };
  // Read as: behaviour 0 resets after both a run and a comment, behaviour 2 resets only after a
  // run, and behaviour 1 never resets. Every row still expects the used item to be empty
  // afterwards.
  const std::vector<Row> rows = {{0, true, true}, {0, false, true}, {2, true, true},
                                 {2, false, false}, {1, true, false}, {1, false, false}};
  Near(true);
  for (const Row& row : rows) {
    SCOPED_TRACE("behaviour " + std::to_string(row.behaviour) + (row.executed ? " executed" : " comment"));
    TGAction::DeleteAllRunningActions();
    // Each row gets a fresh Target, so an action added in an executed row does not match in a
    // later one. The active command and the used item are set again because the previous row may
    // have changed them.
    TObjectHandle target = runtime.project.Object(runtime.project.scene, "Target", {100, 50});
    if (row.executed) Action(target, "Act", 6, use, key);
    TGObject object(target);
    Game().SetInt(GameCommandBehaviour, row.behaviour, 2);
    verbs.AddLink(InterfaceActiveCommand, use, false);
    Game().AddLink(GameUsedItem, key, false);
    TObjectEvent event = Event(kEventLeftClick, use, key);
    object.HandleEvent(event);
    EXPECT_EQ(Running().size(), row.executed ? 1u : 0u);
    EXPECT_TRUE(Game().GetLink(GameUsedItem).IsEmpty());
    EXPECT_EQ(verbs.GetLink(InterfaceActiveCommand), row.resets ? walk : use);
  }
}

// A command whose parents go round in a circle (a damaged savegame's) is
// in no interface: the search for it ends, and no command is reset.
TEST_F(ObjectEventTest, ACommandWhoseParentsGoRoundResetsNoInterface) {
  Near(true);
  TObjectHandle target = runtime.project.Object(runtime.project.scene, "Target", {100, 50});
  Action(target, "Act", 6, use);
  TGObject object(target);
  Game().SetInt(GameCommandBehaviour, 0, 2);
  verbs.AddLink(InterfaceActiveCommand, use, false);
  // Use and Walk become each other's parent in ButtonGroup, so climbing Use's parents never
  // reaches Verbs. With behaviour 0, which resets in the test above, the action still runs and the
  // active command stays Use.
  use.Get()->SetParentFacts(walk.GetObjectId(), ButtonGroup);
  walk.Get()->SetParentFacts(use.GetObjectId(), ButtonGroup);
  TObjectEvent event = Event(kEventLeftClick, use);
  object.HandleEvent(event);
  EXPECT_EQ(Running().size(), 1u);
  EXPECT_EQ(verbs.GetLink(InterfaceActiveCommand), use);
}

// Three clicks on the key. A combined command makes it the used item, unpicked and with no default
// behaviour. Draggable items together with a draggable Walk button pick it up and show the item
// cursor. Plain Use falls through to the default and gives a comment.
TEST_F(ObjectEventTest, ItemsArePickedUpOrDragged) {
  TObjectHandle combine = runtime.project.Button(verbs, "Combine");
  combine.SetInt(ButtonCommandType, eButtonCombined, 2);
  TGItem item(key, true);
  TObjectEvent pick = Event(kEventLeftClick, combine);
  item.HandleEvent(pick);
  EXPECT_EQ(Game().GetLink(GameUsedItem), key);
  EXPECT_FALSE(Game().GetBool(GameUsedItemPicked));
  EXPECT_THAT(hero->calls, IsEmpty());  // the default behaviour is skipped

  // The used item is cleared between parts because each part checks GameUsedItem afresh.
  Game().ClearLink(GameUsedItem, false);
  Game().SetBool(GameDraggableItems, true, 2);
  walk.Get()->SetBool(ButtonDraggable, true, 2);
  TObjectEvent drag = Event(kEventLeftClick, walk);
  item.HandleEvent(drag);
  EXPECT_EQ(Game().GetLink(GameUsedItem), key);
  EXPECT_TRUE(Game().GetBool(GameUsedItemPicked));
  EXPECT_THAT(runtime.control.calls, ElementsAre("item cursor Key"));

  // A plain command: the item is near, so the character comments.
  Game().ClearLink(GameUsedItem, false);
  TObjectEvent look = Event(kEventLeftClick, use);
  item.HandleEvent(look);
  EXPECT_THAT(hero->calls, ElementsAre("comment Use"));
}

// The Slot button's recorder stands as the key's placeholder. The click shows up there as kind 1,
// and the key's own type-7 action runs as well.
TEST_F(ObjectEventTest, ItemEventsReachTheirPlaceholderFirst) {
  TObjectHandle slot = runtime.project.Button(verbs, "Slot", 0);
  std::vector<std::string> events;
  TEventRecorder placeholder(slot, events);
  runtime.control.SetPlaceholder(key, &placeholder);
  runtime.project.OwnAction(key, ObjectActions, "Key clicked", 7);
  TGItem item(key, true);
  TObjectEvent event = Event(kEventLeftClick, use);
  item.HandleEvent(event);
  EXPECT_THAT(events, ElementsAre("Slot 1"));
  EXPECT_THAT(Running(), ElementsAre("Key clicked"));
}
