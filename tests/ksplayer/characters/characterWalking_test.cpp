// Walking: steps from speed, size and frame time, straight walks and walks
// along way points around a hole, unreachable destinations, sliding and
// stepping walk animations, arrival, the walking sound, and walks ended or
// finished from outside; an outfit without walk animations.
#include <gtest/gtest.h>

#include <algorithm>

#include "ksplayer/characters/characterFixture.h"
#include "ksplayer/scenes/sceneActionarea.h"
#include "kstables/character.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

class WalkingTest : public CharacterFixture {
 protected:
  // A border around the whole scene.
  void OpenGround() { WaySystem({{0, 0}, {1000, 0}, {1000, 600}, {0, 600}}); }

  // Frames of ms until the character stands; answers how many (at most limit).
  int WalkUntilStanding(TGCharacter& character, int ms, int limit = 1000) {
    int frames = 0;
    while (character.IsMoving() && frames < limit) {
      Frame(ms);
      ++frames;
    }
    return frames;
  }

  static std::string AnimationName(const TGCharacter& character) {
    return character.GetCurrentAnimationObject().GetName().CStr();
  }
};

TEST_F(WalkingTest, StraightWalkTakesTheComputedNumberOfFrames) {
  OpenGround();
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  TObjectHandle data = hero->GetHandle();
  Write(data, CharacterDestination, {450, 400});
  EXPECT_EQ(data.GetInt(CharacterState), eCharacterWalking);
  EXPECT_EQ(data.GetInt(CharacterDirection), 360);  // straight right
  EXPECT_EQ(AnimationName(*hero), "walk0");
  EXPECT_EQ(data.GetInt(CharacterAnimState), eWalkAnim);

  // 350 px/s at size 100 for 50 ms is 17.5 px a frame: 350 px in 20 frames.
  Frame(50);
  EXPECT_EQ(data.GetPoint(CharacterPosition), (TPoint{117, 400}));
  EXPECT_FLOAT_EQ(hero->GetPrecisePosition().x, 117.5f);
  const int frames = 1 + WalkUntilStanding(*hero, 50);
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(data.GetPoint(CharacterPosition), (TPoint{450, 400}));
  EXPECT_EQ(data.GetPoint(CharacterDestination), data.GetPoint(CharacterPosition));
  EXPECT_EQ(data.GetInt(CharacterState), eCharacterStanding);
  EXPECT_EQ(AnimationName(*hero), "stand0");
}

TEST_F(WalkingTest, StepsScaleWithSizeAndStopAtHalfASecond) {
  OpenGround();
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  TObjectHandle data = hero->GetHandle();
  Write(data, CharacterDestination, {900, 400});
  Frame(2000);  // a stalled frame covers 500 ms: 175 px
  EXPECT_FLOAT_EQ(hero->GetPrecisePosition().x, 275.0f);
  data.SetBool(CharacterScale, true, kWriteOnChange);
  data.SetInt(CharacterScaleFactor, 50, kWriteNotifyOnChange);  // half size, half steps
  Frame(100);
  EXPECT_FLOAT_EQ(hero->GetPrecisePosition().x, 292.5f);
}

TEST_F(WalkingTest, WalkAroundAHoleFollowsTheWayPoints) {
  // A pond in the middle of the ground; way points around its top.
  WaySystem({{0, 0}, {1000, 0}, {1000, 600}, {0, 600}, {-10000, -10000}, {300, 200}, {700, 200}, {700, 500}, {300, 500}});
  TObjectHandle ways = runtime.project.scene.GetLink(SceneCurrentWaySystem);
  TObjectHandle west = runtime.project.WayPoint(ways, {250, 150});
  TObjectHandle east = runtime.project.WayPoint(ways, {750, 150});
  runtime.project.Relate(west, east);
  THCharacter* hero = AddCharacter("Hero", {200, 350});
  TObjectHandle data = hero->GetHandle();
  Write(data, CharacterDestination, {800, 350});
  EXPECT_EQ(hero->GetWayFinder().GetPath(), (std::vector<TPoint>{{250, 150}, {750, 150}}));
  std::vector<TPoint> visited;
  while (hero->IsMoving() && visited.size() < 1000) {
    Frame(50);
    visited.push_back(data.GetPoint(CharacterPosition));
  }
  // It stepped exactly onto both way points, never into the pond, and
  // stands at the destination.
  const auto west_at = std::find(visited.begin(), visited.end(), TPoint{250, 150});
  const auto east_at = std::find(visited.begin(), visited.end(), TPoint{750, 150});
  EXPECT_NE(west_at, visited.end());
  EXPECT_NE(east_at, visited.end());
  EXPECT_LT(west_at, east_at);
  for (const TPoint& at : visited) EXPECT_FALSE(at.x > 300 && at.x < 700 && at.y > 200 && at.y < 500) << at.x << "," << at.y;
  EXPECT_EQ(visited.back(), (TPoint{800, 350}));
}

TEST_F(WalkingTest, UnreachableDestinationLeavesTheCharacterStanding) {
  // Two islands without way points between them.
  WaySystem({{0, 0}, {400, 0}, {400, 600}, {0, 600}, {-10000, -10000}, {600, 0}, {1000, 0}, {1000, 600}, {600, 600}});
  THCharacter* hero = AddCharacter("Hero", {100, 300});
  TObjectHandle data = hero->GetHandle();
  Write(data, CharacterDestination, {800, 300});
  EXPECT_FALSE(hero->IsMoving());
  EXPECT_EQ(data.GetInt(CharacterState), eCharacterStanding);
  EXPECT_EQ(data.GetPoint(CharacterDestination), (TPoint{100, 300}));
  EXPECT_EQ(AnimationName(*hero), "stand0");
  Frame(50);
  EXPECT_EQ(data.GetPoint(CharacterPosition), (TPoint{100, 300}));
}

TEST_F(WalkingTest, WithoutABorderWalksToTheNearestWayPoint) {
  TObjectHandle ways = WaySystem({});
  runtime.project.WayPoint(ways, {300, 300});
  runtime.project.WayPoint(ways, {600, 300});
  THCharacter* hero = AddCharacter("Hero", {100, 300});
  Write(hero->GetHandle(), CharacterDestination, {500, 320});
  EXPECT_EQ(hero->GetHandle().GetPoint(CharacterDestination), (TPoint{600, 300}));
  WalkUntilStanding(*hero, 100);
  EXPECT_EQ(hero->GetPosition(), (TPoint{600, 300}));
}

TEST_F(WalkingTest, SteppingWalkMovesOnlyWhenItsFrameChanges) {
  OpenGround();
  THCharacter* hero = AddCharacter("Hero", {100, 400}, {}, false);
  TObjectHandle data = hero->GetHandle();
  TObjectHandle outfit = Dress(data, 350, 4, 100, false);
  hero->SetOutfit({});
  hero->SetOutfit(outfit);
  // Steps for the first two frames only: the others keep the outfit's speed.
  for (const TObjectHandle& walk : hero->GetWalkAnimations()) {
    TObjectHandle steps = walk;
    steps.SetVFloat(AnimationWalkSteps, {100.0f, 200.0f}, kWriteOnChange);
  }
  Write(data, CharacterDestination, {900, 400});
  const auto x = [&] { return hero->GetPrecisePosition().x; };
  Frame(50);  // frame 0 still shows
  EXPECT_FLOAT_EQ(x(), 100.0f);
  Frame(50);  // frame 1: the step of frame 0 over its 100 ms
  EXPECT_FLOAT_EQ(x(), 110.0f);
  Frame(100);  // frame 2: frame 1's step
  EXPECT_FLOAT_EQ(x(), 130.0f);
  Frame(100);  // frame 3: beyond the steps, 350 px/s
  EXPECT_FLOAT_EQ(x(), 165.0f);
}

TEST_F(WalkingTest, SteppingWalkWithOneFrameNeverMovesAndSaysSoOnce) {
  OpenGround();
  TLogCapture log;
  THCharacter* hero = AddCharacter("Hero", {100, 400}, {}, false);
  TObjectHandle data = hero->GetHandle();
  TObjectHandle outfit = Dress(data, 350, 1, 100, false);
  hero->SetOutfit({});
  hero->SetOutfit(outfit);
  Write(data, CharacterDestination, {900, 400});
  for (int i = 0; i < 20; ++i) Frame(100);
  EXPECT_EQ(hero->GetPosition(), (TPoint{100, 400}));
  EXPECT_TRUE(hero->IsMoving());  // kept as the game's data says: it never arrives
  Write(data, CharacterDestination, {100, 400});
  Write(data, CharacterDestination, {800, 400});
  size_t warnings = 0;
  for (const TLogRecord& record : log.Records())
    if (record.level == LOG_WARNING && record.text.find("has one frame and does not slide") != std::string::npos)
      ++warnings;
  EXPECT_EQ(warnings, 1u);
}

TEST_F(WalkingTest, DestinationAtThePositionStopsAtOnce) {
  OpenGround();
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  TObjectHandle data = hero->GetHandle();
  Write(data, CharacterDestination, {500, 400});
  Frame(100);
  control.talking.insert(data.Get());
  Write(data, CharacterDestination, hero->GetPosition());
  EXPECT_FALSE(hero->IsMoving());
  EXPECT_EQ(data.GetInt(CharacterAnimState), eTalkAnim);  // the talk animation, as it speaks
}

TEST_F(WalkingTest, DirectionWrittenFromOutsideEndsTheWalk) {
  OpenGround();
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  TObjectHandle data = hero->GetHandle();
  Write(data, CharacterDestination, {500, 400});
  data.SetInt(CharacterDirection, 90, kWriteNotifyOnChange);
  EXPECT_FALSE(hero->IsMoving());
  EXPECT_EQ(AnimationName(*hero), "stand90");
}

TEST_F(WalkingTest, FinishWalkJumpsToTheEndAndFacesTheObject) {
  OpenGround();
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  TObjectHandle data = hero->GetHandle();
  TObjectHandle door = runtime.project.Object(runtime.project.scene, "Door", {600, 380});
  door.SetInt(ObjectDirection, 90, kWriteOnChange);
  data.AddLink(CharacterDestinationObject, door, true);
  EXPECT_EQ(data.GetPoint(CharacterDestination), (TPoint{600, 380}));
  Frame(100);
  hero->FinishWalk();
  EXPECT_EQ(data.GetPoint(CharacterPosition), (TPoint{600, 380}));
  EXPECT_EQ(hero->GetPosition(), (TPoint{600, 380}));
  EXPECT_EQ(data.GetInt(CharacterDirection), 90);
  EXPECT_TRUE(data.GetLink(CharacterDestinationObject).IsEmpty());
  EXPECT_FALSE(hero->IsMoving());
}

TEST_F(WalkingTest, WalkingSoundPlaysWhileWalkingInTheShownScene) {
  OpenGround();
  THCharacter* hero = AddCharacter("Hero", {160, 400});
  TObjectHandle garden = runtime.project.Scene("Garden");
  THCharacter* gardener = AddCharacter("Gardener", {100, 100}, garden);
  DataOf(hero).SetPath(CharacterWalkingSound, "steps.ogg", kWriteNotifyOnChange);
  DataOf(gardener).SetPath(CharacterWalkingSound, "rake.ogg", kWriteNotifyOnChange);
  EXPECT_TRUE(runtime.sound.CallsStartingWith("play").empty());  // standing: silent

  control.shownScene.SetScrollBounds({0, 0, 1000, 600}, 640, 480);
  control.shownScene.SetScrollX(0);
  Write(hero->GetHandle(), CharacterDestination, {600, 400});
  Write(gardener->GetHandle(), CharacterDestination, {300, 100});  // another scene: silent
  // x 160 of 640 is balance -50; volume is the size.
  EXPECT_EQ(runtime.sound.CallsStartingWith("play"),
            (std::vector<std::string>{"play steps.ogg vol 100 bal -50 loop 1 reuse 1 fade 0 kind 3 offset 0"}));
  EXPECT_TRUE(hero->IsWalkingSoundPlaying());
  EXPECT_FALSE(gardener->IsWalkingSoundPlaying());
  WalkUntilStanding(*hero, 100);
  EXPECT_EQ(runtime.sound.CallsStartingWith("stop"), (std::vector<std::string>{"stop steps.ogg"}));
  EXPECT_FALSE(hero->IsWalkingSoundPlaying());

  // Without a game size the sound is in the middle.
  control.gameWidth = 0;
  runtime.sound.Clear();
  Write(hero->GetHandle(), CharacterDestination, {100, 400});
  EXPECT_EQ(runtime.sound.CallsStartingWith("play"),
            (std::vector<std::string>{"play steps.ogg vol 100 bal 0 loop 1 reuse 1 fade 0 kind 3 offset 0"}));
}

TEST_F(WalkingTest, AreaActionsRunOnceOnEnteringAndOnceOnLeaving) {
  OpenGround();
  THCharacter* hero = AddCharacter("Hero", {100, 300});
  THCharacter* gardener = AddCharacter("Gardener", {100, 100});
  TActionBuilder build(runtime.project);
  TObjectHandle runs = build.Value("Runs", 0);
  // Each area action adds its own digit to the value: 1 entering A, 10
  // leaving A, 100 entering B, 1000 leaving B, 10000 entering C.
  const auto area = [&](int left, int right, const TObjectHandle& who, int enter, int leave) {
    TObjectHandle made = runtime.project.game.CreateObject(eActionAreas, runtime.project.scene, SceneActionAreas);
    made.SetVPoint(ActionAreaPolygon, {{left, 0}, {right, 0}, {right, 600}, {left, 600}}, kWriteOnChange);
    for (const auto& [type, amount] : {std::pair{29, enter}, std::pair{30, leave}}) {
      TObjectHandle areaAction = runtime.project.game.CreateObject(eAreaActions, made, ActionAreaActions);
      if (!who.IsEmpty()) areaAction.AddLink(AreaActionCharacter, who, false);
      TObjectHandle action = build.Action("Area", {{eCmdSetValue, runs, {}, 1, amount}});
      action.SetInt(ActionExecutionType, type, kWriteOnChange);
      areaAction.AddLink(AreaActionAction, action, false);
    }
  };
  area(300, 400, {}, 1, 10);
  area(380, 500, DataOf(hero), 100, 1000);  // overlaps A
  area(150, 250, DataOf(gardener), 10000, 100000);  // another character's
  BuildSceneActionAreas(runtime.project.game);
  struct TAreasGone {
    ~TAreasGone() { DeleteSceneActionAreas(); }
  } gone;

  Write(DataOf(hero), CharacterDestination, {390, 300});
  WalkUntilStanding(*hero, 50);
  Frame(50);
  EXPECT_EQ(runs.GetInt(ValueInt), 101);  // in A and B; standing there runs nothing more
  EXPECT_EQ(hero->GetEnteredActionAreas().size(), 2u);
  Write(DataOf(hero), CharacterDestination, {600, 300});
  WalkUntilStanding(*hero, 50);
  Frame(50);
  EXPECT_EQ(runs.GetInt(ValueInt), 1111);
  EXPECT_TRUE(hero->GetEnteredActionAreas().empty());
}

TEST_F(WalkingTest, AnOutfitWithoutWalkAnimationsStillWalks) {
  OpenGround();
  THCharacter* hero = AddCharacter("Hero", {100, 400});
  TObjectHandle data = DataOf(hero);
  TObjectHandle bare = runtime.project.Outfit(data, "Bare");
  bare.SetLinks(OutfitWalkAnimations, {}, false);
  bare.SetInt(OutfitCharacterSpeed, 350, kWriteOnChange);
  data.AddLink(CharacterCurrentOutfit, bare, true);
  EXPECT_EQ(hero->GetAnimationIndex(0, 1), -1);

  Write(data, CharacterDestination, {450, 400});
  EXPECT_TRUE(hero->IsMoving());
  EXPECT_NE(data.GetInt(CharacterAnimState), eWalkAnim);
  EXPECT_EQ(WalkUntilStanding(*hero, 50), 20);  // as fast as with its walk animations
  EXPECT_EQ(hero->GetPosition(), (TPoint{450, 400}));
}

}  // namespace
