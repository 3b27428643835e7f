// Run-time characters: which animation plays for a direction (the nearest
// direction with its tie rules, the animation index, the script hook), the
// outfit's animations by state, idle waits and random animations, the size
// from the way system's scale, the tint or light colour, hit tests and the
// drawn object's answers.
#include "ksplayer/characters/characterGame.h"

#include <gtest/gtest.h>

#include "graphicslib/picture.h"
#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/kesLua.h"
#include "ksplayer/characters/characterFixture.h"
#include "ksplayer/scenes/objectEvent.h"
#include "kstables/character.h"
#include "kstables/text.h"

namespace {

using namespace xmlname;

class CharacterTest : public CharacterFixture {
 protected:
  // A character whose current outfit has walk animations in these
  // directions (and talk ones in talkDirections), initialised.
  std::unique_ptr<TGCharacter> WithDirections(const std::vector<int>& walk, const std::vector<int>& talk = {},
                                              int animIndex = 0) {
    TObjectHandle character = runtime.project.Character("Walker", runtime.project.scene);
    TObjectHandle outfit = runtime.project.Outfit(character, "Directions");
    // Only the directions asked for: a new outfit's own animations go.
    for (int field : {OutfitWalkAnimations, OutfitStandingAnimations}) {
      TObjectList own;
      outfit.GetLinks(field, 0, own);
      for (TObjectHandle& animation : own) animation.Delete();
    }
    for (int direction : walk) {
      TObjectHandle animation = runtime.project.game.CreateObject(eAnimations, outfit, OutfitWalkAnimations);
      animation.SetInt(AnimationDirection, direction, kWriteOnChange);
    }
    for (int direction : talk) {
      TObjectHandle animation = runtime.project.game.CreateObject(eAnimations, outfit, OutfitTalkAnimations);
      animation.SetInt(AnimationDirection, direction, kWriteOnChange);
    }
    character.AddLink(CharacterCurrentOutfit, outfit, false);
    character.SetInt(CharacterAnimIndex, animIndex, kWriteOnChange);
    auto made = std::make_unique<TGCharacter>(character, runtime.project.scene);
    made->Init();
    return made;
  }
};

TEST_F(CharacterTest, AnimationIndexIsTheNearestDirectionWithItsTieRules) {
  struct TCase {
    std::vector<int> directions;
    int animIndex;
    int angle;
    int expected;
  };
  const std::vector<TCase> cases = {
      {{0, 90, 180, 270}, 0, 45, 0},    // a tie goes down
      {{0, 90, 180, 270}, 0, 46, 1},
      {{0, 90, 180, 270}, 0, 270, 3},   // exact
      {{0, 90, 180, 270}, 0, 300, 3},   // past the last: down is nearer
      {{0, 90, 180, 270}, 0, 315, 0},   // past the last, a tie goes around to the first
      {{0, 90, 180, 270}, 0, 360, 0},   // right computed as 360
      {{90, 270}, 0, 360, 0},           // down 90, up 90: up, to index 0
      {{90, 270}, 0, 0, 1},             // up 90, down 90: down, around to 270
      {{90, 90, 270}, 1, 100, 1},       // the second of two animations of 90
      {{90, 90, 270}, 5, 100, 0},       // an index past the run takes its first
      {{90, 90, 270}, -3, 100, 0},      // a negative index counts as 0
      {{270, 90, 180, 0}, 0, 100, 0},   // the stored order, not sorted: 270 is the first above
      {{}, 0, 90, -1},
  };
  for (const TCase& c : cases) {
    auto character = WithDirections(c.directions, {}, c.animIndex);
    EXPECT_EQ(character->GetAnimationIndex(c.angle, eWalkAnim), c.expected)
        << "angle " << c.angle << " index " << c.animIndex << " over " << c.directions.size() << " directions";
  }
}

TEST_F(CharacterTest, AnimationStateChoosesTheList) {
  auto character = WithDirections({0, 90, 180, 270}, {180});
  EXPECT_EQ(character->GetAnimationIndex(0, eTalkAnim), 0);
  EXPECT_EQ(character->GetAnimationIndex(0, eStandingAnim), -1);  // this outfit has no standing animations
  EXPECT_EQ(character->GetAnimationIndex(0, eWalkAnim), 0);
  // 0 is the current state: talking.
  DataOf(character.get()).SetInt(CharacterAnimState, eTalkAnim, kWriteOnChange);
  EXPECT_EQ(character->GetAnimationIndex(90, 0), 0);
  DataOf(character.get()).SetInt(CharacterAnimState, eNoAnim, kWriteOnChange);
  EXPECT_EQ(character->GetAnimationIndex(90, 0), 1);
}

TEST_F(CharacterTest, TheScriptHookChoosesUnlessItFailsOrAnswersMinusOne) {
  InitLua(runtime.project.game, "");
  struct TClose {
    ~TClose() { CloseLua(); }
  } close;
  auto character = WithDirections({0, 90, 180, 270});
  ASSERT_TRUE(LuaDoString("function pick(character, state, angle)\n"
                          "  seen = character:getName() .. ' ' .. state .. ' ' .. angle\n"
                          "  if angle == 45 then return -1 end\n"
                          "  if angle == 46 then error('no') end\n"
                          "  return 7\n"
                          "end",
                          "test"));
  TGCharacter::SetAnimationIndexHook("pick");
  struct TUnhook {
    ~TUnhook() { TGCharacter::SetAnimationIndexHook({}); }
  } unhook;
  EXPECT_EQ(character->GetAnimationIndex(200, eTalkAnim), 7);
  std::vector<TArgValue> results(1);
  results[0].SetKind(kArgString);
  ASSERT_TRUE(LuaDoString("function Seen() return seen end", "test"));
  ASSERT_TRUE(LuaExecuteFunction("Seen", {}, results));
  EXPECT_EQ(results[0].GetString(), "Walker 2 200");
  EXPECT_EQ(character->GetAnimationIndex(45, eWalkAnim), 0);  // -1: the runtime's own choice
  EXPECT_EQ(character->GetAnimationIndex(46, eWalkAnim), 1);  // a failing hook too
  TGCharacter::SetAnimationIndexHook("missing");
  EXPECT_EQ(character->GetAnimationIndex(46, eWalkAnim), 1);
}

TEST_F(CharacterTest, IdleWaitsFollowTheOutfitsRange) {
  struct TCase {
    int minTime;
    int maxTime;
    int lowest;
    int highest;
  };
  const std::vector<TCase> cases = {
      {5000, 5000, 5000, 5000},    // equal bounds: exactly that wait
      {0, 0, 10000, 29999},        // none named: 10 to 30 seconds
      {2000, 3000, 2000, 2999},
      {-4, 1500, 10000, 18499},    // a minimum below 1 is 10000, here above the maximum
      {4000, 0, 4000, 29999},
  };
  for (const TCase& c : cases) {
    THCharacter* character = AddCharacter("Idle" + std::to_string(c.minTime) + "_" + std::to_string(c.maxTime),
                                          {100, 100}, {}, false);
    TObjectHandle outfit = character->GetCurrentOutfit();
    outfit.SetInt(OutfitRandomMinTime, c.minTime, kWriteOnChange);
    outfit.SetInt(OutfitRandomMaxTime, c.maxTime, kWriteOnChange);
    int lowest = 1 << 30, highest = -1;
    for (int i = 0; i < 400; ++i) {
      character->ResetRandomTimer();
      lowest = std::min(lowest, character->GetRandomWait());
      highest = std::max(highest, character->GetRandomWait());
    }
    EXPECT_GE(lowest, c.lowest) << c.minTime << ".." << c.maxTime;
    EXPECT_LE(highest, c.highest) << c.minTime << ".." << c.maxTime;
    if (c.lowest == c.highest) {
      EXPECT_EQ(lowest, c.lowest);
    }
  }
}

TEST_F(CharacterTest, RandomAnimationStartsOnlyAfterUninterruptedIdleness) {
  THCharacter* hero = AddCharacter("Hero", {100, 100});
  TObjectHandle outfit = hero->GetCurrentOutfit();
  outfit.SetInt(OutfitRandomMinTime, 1000, kWriteOnChange);
  outfit.SetInt(OutfitRandomMaxTime, 1000, kWriteOnChange);
  TObjectHandle yawn = runtime.project.Animation(outfit, OutfitRandomAnimations, "Yawn",
                                                 runtime.project.Frames({"yawn1", "yawn2"}), 100, 1);
  yawn.SetInt(AnimationDirection, -1, kWriteOnChange);
  hero->ResetRandomTimer();
  EXPECT_EQ(hero->GetHandle().GetInt(CharacterAnimState), eStandingAnim);

  // A text interrupts the wait.
  Frame(600);
  control.textOrDialog = true;
  Frame(600);
  control.textOrDialog = false;
  Frame(600);
  EXPECT_EQ(hero->GetHandle().GetInt(CharacterAnimState), eStandingAnim);
  Frame(300);  // 900 ms of quiet: not yet more than the wait
  EXPECT_EQ(hero->GetHandle().GetInt(CharacterAnimState), eStandingAnim);
  Frame(101);
  EXPECT_EQ(hero->GetHandle().GetInt(CharacterAnimState), eRandomAnim);
  EXPECT_EQ(hero->GetCurrentAnimationObject(), yawn);
  // It plays once, then the character stands again.
  for (int i = 0; i < 4; ++i) Frame(100);
  EXPECT_EQ(hero->GetHandle().GetInt(CharacterAnimState), eStandingAnim);
}

TEST_F(CharacterTest, SizeComesFromTheScaleOfTheWaySystem) {
  TObjectHandle ways = WaySystem({{0, 0}, {640, 0}, {640, 480}, {0, 480}});
  runtime.project.WayPoint(ways, {100, 100}, 50);
  runtime.project.WayPoint(ways, {100, 300}, 100);
  runtime.project.WayPoint(ways, {300, 200}, -1);  // no scale
  struct TCase {
    bool scale;
    int factor;
    int y;
    float size;
  };
  const std::vector<TCase> cases = {
      {true, 100, 200, 75.0f},  {true, 100, 400, 125.0f},  // extrapolated, not clamped
      {true, 100, 0, 25.0f},    {true, 50, 200, 37.5f},    {true, 200, 300, 200.0f},
      {false, 100, 200, 100.0f}, {false, 50, 400, 100.0f},  // without scaling the factor does not count
  };
  THCharacter* hero = AddCharacter("Hero", {100, 100});
  TObjectHandle data = hero->GetHandle();
  for (const TCase& c : cases) {
    data.SetBool(CharacterScale, c.scale, kWriteOnChange);
    data.SetInt(CharacterScaleFactor, c.factor, kWriteNotifyOnChange);
    Write(data, CharacterPosition, {120, c.y});
    EXPECT_FLOAT_EQ(data.GetFloat(CharacterSize), c.size) << c.scale << " " << c.factor << " y " << c.y;
  }
}

TEST_F(CharacterTest, TintIsTheCharactersColourOrTheLightOfTheScene) {
  THCharacter* hero = AddCharacter("Hero", {100, 100});
  struct TCase {
    int tint;
    int drawn;
  };
  // -1 and every value from 16777216 on take the light; the scene here has
  // no light map, which draws untinted.
  const std::vector<TCase> cases = {
      {-1, -1}, {0, 0}, {0x123456, 0x123456}, {16777215, 16777215}, {16777216, -1}, {-5, -1},
  };
  for (const TCase& c : cases) {
    DataOf(hero).SetInt(CharacterTint, c.tint, kWriteOnChange);
    runtime.graphics.Clear();
    hero->Draw();
    EXPECT_EQ(hero->GetTint(), c.drawn) << c.tint;
    ASSERT_FALSE(runtime.graphics.Sprites().empty());
    EXPECT_EQ(runtime.graphics.Sprites().back().tint, c.drawn) << c.tint;
  }
}

TEST_F(CharacterTest, WithoutATintTheLightMapGivesTheColour) {
  TObjectHandle scene = runtime.project.scene;
  scene.SetSprite(SceneSprite, TSprite(std::filesystem::path(runtime.project.Picture("room", 640, 480))),
                  kWriteOnChange);
  scene.SetPath(SceneLightMap, runtime.project.Picture("light", 64, 48, 0x3060A0), kWriteOnChange);
  THCharacter* hero = AddCharacter("Hero", {5, 5});
  control.shownScene.ShowSceneRegistered(scene, false);
  const int light = control.shownScene.GetLightColor({5, 5});
  ASSERT_NE(light, -1);
  ASSERT_NE(light, control.shownScene.GetLightColor({300, 200}));
  hero->Draw();
  EXPECT_EQ(hero->GetTint(), light);
  DataOf(hero).SetInt(CharacterTint, 0x00FF00, kWriteOnChange);
  hero->Draw();
  EXPECT_EQ(hero->GetTint(), 0x00FF00);
}

TEST_F(CharacterTest, StandsTalksAndTurnsWithItsDirection) {
  THCharacter* hero = AddCharacter("Hero", {100, 100});
  TObjectHandle data = hero->GetHandle();
  EXPECT_EQ(data.GetInt(CharacterAnimState), eStandingAnim);
  EXPECT_EQ(std::string(hero->GetCurrentAnimationObject().GetName().CStr()), "stand0");

  data.SetInt(CharacterDirection, 90, kWriteNotifyOnChange);
  EXPECT_EQ(std::string(hero->GetCurrentAnimationObject().GetName().CStr()), "stand90");
  hero->StartTalkAnimation();
  EXPECT_EQ(data.GetInt(CharacterAnimState), eTalkAnim);
  EXPECT_EQ(std::string(hero->GetCurrentAnimationObject().GetName().CStr()), "talk90");
  data.SetInt(CharacterDirection, 180, kWriteNotifyOnChange);
  EXPECT_EQ(std::string(hero->GetCurrentAnimationObject().GetName().CStr()), "talk180");
  hero->EndTalkAnimation();
  EXPECT_EQ(std::string(hero->GetCurrentAnimationObject().GetName().CStr()), "stand180");
  // One animation at a time: the talk animation is hidden.
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(hero->GetTalkAnimations()[2]));
}

TEST_F(CharacterTest, OutfitChangeLoadsTheNewAnimationSet) {
  THCharacter* hero = AddCharacter("Hero", {100, 100});
  TObjectHandle data = hero->GetHandle();
  const TObjectHandle everyday = hero->GetCurrentOutfit();
  TObjectHandle coat = runtime.project.Outfit(data, "Coat");
  TObjectList stands;
  coat.GetLinks(OutfitStandingAnimations, 0, stands);
  for (TObjectHandle& stand : stands)
    stand.SetVSprite(AnimationSprites, runtime.project.Frames({"coat" + std::to_string(stand.GetInt(AnimationDirection))}),
                     kWriteOnChange);
  data.AddLink(CharacterCurrentOutfit, coat, true);
  EXPECT_EQ(hero->GetCurrentOutfit(), coat);
  EXPECT_EQ(hero->GetCurrentAnimationObject().GetParent(), coat);
  // Outfit animations loop for ever and move with the character.
  EXPECT_TRUE(stands.front().GetBool(AnimationMove));
  // The old outfit's animations were unloaded.
  TObjectList old;
  everyday.GetLinks(OutfitStandingAnimations, 0, old);
  ASSERT_FALSE(old.empty());
  for (const TObjectHandle& stand : old) EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(stand), nullptr);
  for (const TObjectHandle& walk : hero->GetWalkAnimations()) EXPECT_EQ(walk.GetParent(), coat);
}

TEST_F(CharacterTest, HitTestsFollowTheCommandAndTheShownPicture) {
  THCharacter* hero = AddCharacter("Hero", {100, 100});
  THCharacter* other = AddCharacter("Other", {300, 100});
  hero->Draw();
  other->Draw();
  const TRect drawn = other->GetDrawRect();
  ASSERT_GT(drawn.width, 0);
  const TPoint inside{drawn.x + drawn.width / 2, drawn.y + drawn.height / 2};
  UseRules rules;
  EXPECT_TRUE(other->HitTest(inside, rules));
  EXPECT_FALSE(other->HitTest({drawn.x + drawn.width + 1, inside.y}, rules));
  rules.charactersUsable = false;
  EXPECT_FALSE(other->HitTest(inside, rules));
  rules.charactersUsable = true;
  rules.excludedCharacter = other->GetHandle();
  EXPECT_FALSE(other->HitTest(inside, rules));
  other->SetActive(false);
  EXPECT_FALSE(other->IsInside(inside));
  // Characters draw by their feet.
  EXPECT_EQ(hero->GetDrawOrder(), 100);
  const TObjectHandle english = runtime.project.gameObject.GetLink(GameStandardLanguage);
  SetTextLanguage(english);
  TTextEntry name{TUtf8String("Robin"), TUtf8String(), english.GetObjectId().GetObjectId()};
  DataOf(hero).GetLink(CharacterName).SetVText(TextTextLanguages, {name}, kWriteOnChange);
  EXPECT_EQ(hero->GetDisplayName(), "Robin");
}

}  // namespace
