// Characters sent by clicks: a command used on a far object or character
// walks the current character there first, and the command's action runs on
// arrival (at the object's place, near the character, or exactly at the
// character's approach point); following ends when a character is sent.
#include <gtest/gtest.h>

#include "ksplayer/characters/characterFixture.h"
#include "ksplayer/scenes/interactionState.h"
#include "testsupport/action_builder.h"

namespace {

using namespace xmlname;

class CharacterInteractionTest : public CharacterFixture {
 protected:
  void SetUp() override {
    WaySystem({{0, 0}, {1000, 0}, {1000, 600}, {0, 600}});
    TObjectHandle verbs = runtime.project.Interface("Verbs");
    talk = runtime.project.Button(verbs, "Talk");
    hero = AddCharacter("Hero", {100, 400});
    gardener = AddCharacter("Gardener", {700, 400});
    door = runtime.project.Object(runtime.project.scene, "Door", {500, 300});
    door.SetInt(ObjectDirection, 90, kWriteOnChange);
    control.shownScene.ShowSceneRegistered(runtime.project.scene, false);
    runtime.project.gameObject.AddLink(GameActiveCommand, talk, false);
  }
  // An action of the owner for the talk command that walks there first,
  // marking that it ran.
  void TalkAction(const TObjectHandle& owner, int field) {
    TObjectHandle action = runtime.project.OwnAction(owner, field, "Talk", 6);
    action.AddLink(ActionCommand, talk, false);
    build.Part(action, {eCmdSetValue, ran, {}, 1, 1});
  }
  void Click(TManagedObject* object) {
    ASSERT_NE(object, nullptr);
    TObjectEvent event(kEventLeftClick, talk, {}, false, hero);
    object->HandleEvent(event);
  }
  void WalkThere() {
    for (int i = 0; i < 100 && (hero->IsMoving() || ran.GetInt(ValueInt) == 0); ++i) Frame(50);
  }

  TObjectHandle talk, door;
  THCharacter* hero = nullptr;
  THCharacter* gardener = nullptr;
  TActionBuilder build{runtime.project};
  TObjectHandle ran = build.Value("Ran", 0);
};

TEST_F(CharacterInteractionTest, ACommandOnAFarObjectRunsOnArrival) {
  TalkAction(door, ObjectActions);
  Click(control.shownScene.FindObject(door));
  EXPECT_EQ(ran.GetInt(ValueInt), 0);
  EXPECT_TRUE(hero->IsMoving());
  WalkThere();
  EXPECT_EQ(hero->GetPosition(), (TPoint{500, 300}));
  EXPECT_EQ(DataOf(hero).GetInt(CharacterDirection), 90);  // facing the door
  EXPECT_EQ(ran.GetInt(ValueInt), 1);
}

TEST_F(CharacterInteractionTest, ACommandOnACharacterRunsWhenNearIt) {
  TalkAction(DataOf(gardener), CharacterActions);
  // Following ends when the hero is sent.
  DataOf(hero).AddLink(CharacterFollowCharacter, DataOf(gardener), true);
  Click(gardener);
  EXPECT_TRUE(DataOf(hero).GetLink(CharacterFollowCharacter).IsEmpty());
  EXPECT_EQ(DataOf(hero).GetLink(CharacterActionCharacter), DataOf(gardener));
  EXPECT_TRUE(hero->IsMoving());
  WalkThere();
  EXPECT_EQ(ran.GetInt(ValueInt), 1);
  EXPECT_FALSE(hero->IsMoving());
  // It stopped within reach (1.5 times the gardener's 20 pixel picture).
  const TPoint at = hero->GetPosition();
  EXPECT_LE(std::abs(at.x - 700) + std::abs(at.y - 400), 30);
  EXPECT_TRUE(DataOf(hero).GetLink(CharacterActionCharacter).IsEmpty());
}

TEST_F(CharacterInteractionTest, ACharacterWithAnApproachPointIsReachedExactlyThere) {
  TalkAction(DataOf(gardener), CharacterActions);
  DataOf(gardener).SetPoint(CharacterActionDestPosition, {650, 420}, kWriteOnChange);
  Click(gardener);
  WalkThere();
  EXPECT_EQ(hero->GetPosition(), (TPoint{650, 420}));
  EXPECT_EQ(ran.GetInt(ValueInt), 1);
}

}  // namespace
