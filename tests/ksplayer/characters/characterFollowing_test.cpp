// Following and nearness: a follower re-targets at most once a second and
// only when the followed character moved, stops within its reach and runs
// its follow action there, and stops when following ends; nearness by the
// follow reach, the shown picture's width or an exact approach point.
#include <gtest/gtest.h>

#include "ksplayer/characters/characterFixture.h"
#include "testsupport/action_builder.h"

namespace {

using namespace xmlname;

class FollowingTest : public CharacterFixture {
 protected:
  void SetUp() override { WaySystem({{0, 0}, {1000, 0}, {1000, 600}, {0, 600}}); }

  static void Follow(TGCharacter& follower, const TGCharacter& followed, int reach, const TObjectHandle& action = {}) {
    TObjectHandle data = follower.GetHandle();
    data.SetInt(CharacterFollowReachDistance, reach, kWriteNotifyOnChange);
    data.AddLink(CharacterFollowAction, action, true);
    data.AddLink(CharacterFollowCharacter, followed.GetHandle(), true);
  }
};

TEST_F(FollowingTest, FollowerRetargetsAtMostOnceASecond) {
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  THCharacter* dog = AddCharacter("Dog", {500, 100});
  Write(hero->GetHandle(), CharacterDestination, {900, 400});
  Follow(*dog, *hero, 20);
  // Following sends it to where the hero is now.
  EXPECT_EQ(dog->GetHandle().GetPoint(CharacterDestination), (TPoint{100, 400}));
  EXPECT_TRUE(dog->IsMoving());

  std::vector<int> retargets;  // ms at which the dog got a new destination
  TPoint destination = dog->GetHandle().GetPoint(CharacterDestination);
  for (int ms = 50; ms <= 3000; ms += 50) {
    Frame(50);
    const TPoint now = dog->GetHandle().GetPoint(CharacterDestination);
    if (now != destination && dog->IsMoving()) retargets.push_back(ms);
    destination = now;
  }
  // Each second, also the last when the hero has stopped at a new place.
  EXPECT_EQ(retargets, (std::vector<int>{1000, 2000, 3000}));
}

TEST_F(FollowingTest, WithinReachTheFollowerStopsAndRunsItsAction) {
  THCharacter* hero = AddCharacter("Hero", {300, 400});
  THCharacter* dog = AddCharacter("Dog", {600, 400});
  TActionBuilder build(runtime.project);
  TObjectHandle wags = build.Value("Wags", 0);
  TObjectHandle wag = build.Action("Wag", {{eCmdSetValue, wags, {}, 1, 1}});
  Follow(*dog, *hero, 20, wag);
  for (int i = 0; i < 40 && dog->IsMoving(); ++i) Frame(50);
  EXPECT_FALSE(dog->IsMoving());
  // Reach (100 + 100) x 20 / 200 = 20: Manhattan distance at most 20.
  const TPoint at = dog->GetPosition();
  EXPECT_LE(std::abs(at.x - 300) + std::abs(at.y - 400), 20);
  EXPECT_GE(wags.GetInt(ValueInt), 1);
  // Within reach the action runs again each time it has ended.
  const int before = wags.GetInt(ValueInt);
  Frame(50);
  Frame(50);
  EXPECT_GT(wags.GetInt(ValueInt), before);

  // Ending the following stops the follower where it is.
  Write(hero->GetHandle(), CharacterDestination, {900, 400});
  Frame(1000);
  DataOf(dog).ClearLink(CharacterFollowCharacter, true);
  EXPECT_FALSE(dog->IsMoving());
  Frame(1000);
  EXPECT_EQ(dog->GetPosition(), at);
}

TEST_F(FollowingTest, NearnessByReachPictureOrApproachPoint) {
  THCharacter* hero = AddCharacter("Hero", {300, 400});
  THCharacter* dog = AddCharacter("Dog", {330, 400});
  TObjectHandle garden = runtime.project.Scene("Garden");
  THCharacter* gardener = AddCharacter("Gardener", {300, 400}, garden);
  hero->Draw();
  // The hero shows a 20 px wide picture: near within 30.
  EXPECT_TRUE(hero->IsNearTo(dog->GetHandle(), false));
  Write(dog->GetHandle(), CharacterPosition, {331, 400});
  EXPECT_FALSE(hero->IsNearTo(dog->GetHandle(), false));
  EXPECT_FALSE(hero->IsNearTo(gardener->GetHandle(), false));  // another scene
  // The follow reach: (100 + 100) x 40 / 200 = 40.
  hero->SetFollowReachDistance(40);
  EXPECT_TRUE(hero->IsNearTo(dog->GetHandle(), true));
  Write(dog->GetHandle(), CharacterPosition, {320, 421});
  EXPECT_FALSE(hero->IsNearTo(dog->GetHandle(), true));
  // An approach point is exact.
  DataOf(hero).SetPoint(CharacterActionDestPosition, {320, 421}, kWriteOnChange);
  EXPECT_TRUE(hero->IsNearTo(dog->GetHandle(), false));
  Write(dog->GetHandle(), CharacterPosition, {320, 420});
  EXPECT_FALSE(hero->IsNearTo(dog->GetHandle(), false));
}

}  // namespace
