// The character and scene action parts, one row each (in normal and, where
// it differs, in skip mode): what each writes or calls, when it waits, and
// what a skipped cut-scene does instead; the outfit animations that actions
// start and stop on characters.
#include <gtest/gtest.h>

#include <functional>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/animations/animationObject.h"
#include "ksplayer/characters/characterFixture.h"
#include "ksplayer/traceFlags.h"
#include "kstables/character.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// Builds the stage shared by every test below: a way system, the Hero in the shown scene and the
// Gardener in the Garden scene. Members are initialised in declaration order before SetUp runs, so
// each field must stay below the fields it is built from.
class CharacterSceneCommandTest : public CharacterFixture {
 protected:
  void SetUp() override {
    // A 1000 by 600 rectangle; the walk and place targets in the rows, such as (600, 420), (400,
    // 400) and (333, 444), lie inside it.
    WaySystem({{0, 0}, {1000, 0}, {1000, 600}, {0, 600}});
    hero = AddCharacter("Hero", {100, 400});
    gardener = AddCharacter("Gardener", {300, 300}, garden);
    // The Hero stays on the shown scene; the rows that preload or unload characters, and those
    // that show or change scenes, depend on this.
    control.shownScene.ShowSceneRegistered(runtime.project.scene, false);
  }

  // Runs the parts as an action for one frame; in skip mode inside a
  // cut-scene that Escape skips. Answers whether the action ran to its end.
  bool Run(const std::vector<TPartSpec>& parts, bool skip) {
    // Copies the parts so that the caller's vector is left unchanged.
    std::vector<TPartSpec> all = parts;
    if (skip) {
      // The cut-scene start (0) and a 1000 ms pause come first. The first 10 ms frame is far short
      // of that pause, so the action is still inside the cut-scene when SkipCutscene is called,
      // and the row's own parts then run in skip mode up to the cut-scene end (1).
      all.insert(all.begin(), {{eCmdCutscene, {}, {}, 0}, {eCmdPause, {}, {}, 1000}});
      all.push_back({eCmdCutscene, {}, {}, 1});
    }
    // The last part sets Done to 1. Done reads 1 only if every earlier part let the action go on
    // within the frames run here; a part that waits leaves it at 0.
    all.push_back({eCmdSetValue, done, {}, 0, 1});
    // Rows share one fixture, so Done is cleared before each run instead of carrying the last
    // row's 1.
    done.SetInt(ValueInt, 0, kWriteOnChange);
    // Each call builds a new action named "Part"; the trace lines checked in later tests quote
    // that name.
    TGAction::AddRunningAction(build.Action("Part", all));
    Frame(10);
    if (skip) {
      TGAction::SkipCutscene();
      Frame(10);  // the rest after the cut-scene's end runs in the next frame
    }
    // The answer is read from Done, not from the running list; an action that waits is still
    // listed until the caller deletes it.
    return done.GetInt(ValueInt) == 1;
  }

  // Created when the fixture is constructed, so SetUp can already place the Gardener in it.
  TObjectHandle garden = runtime.project.Scene("Garden");
  THCharacter* hero = nullptr;
  THCharacter* gardener = nullptr;
  // Must stay above done, which is built through it.
  TActionBuilder build{runtime.project};
  TObjectHandle done = build.Value("Done", 0);
  // Holds the game-wide links and settings that the scene rows check: current scene, scroll, quake
  // and fade effect.
  TObjectHandle game = runtime.project.gameObject;
};

// Every number listed must be found in the command table; a failure is reported under the name
// TActionCommandTable::Name gives for that number.
TEST_F(CharacterSceneCommandTest, EveryCommandIsRegistered) {
  for (int number : {10, 46, 54, 12, 31, 97, 47, 96, 119, 32, 87, 50, 132, 58, 82, 85, 86, 51, 52, 88, 89, 98, 124,
                     116, 154, 111, 110, 114, 115, 126, 127, 133, 130, 48, 49, 60, 143, 153})
    EXPECT_NE(ActionCommands().Find(number), nullptr) << TActionCommandTable::Name(number);
}

// Rows run in order on one fixture, and later rows start from what earlier rows left.
// CHANGE_OUTFIT back needs the coat, STOP_FOLLOWING needs a follower, the vertical scroll row
// keeps the horizontal row's x values, SNOOP 1 needs SNOOP 0, and the last skip row needs the
// Gardener placed in the study. Reordering rows breaks these checks.
TEST_F(CharacterSceneCommandTest, EachCommandDoesWhatItsRowSays) {
  TObjectHandle heroData = DataOf(hero);
  TObjectHandle gardenerData = DataOf(gardener);
  // The well faces 180 and the gate faces 90. A row with -1 takes the object's direction (the well
  // gives 180) or turns away from it (the gate gives 90 + 180 = 270).
  TObjectHandle well = runtime.project.Object(runtime.project.scene, "Well", {600, 420});
  TObjectHandle gate = runtime.project.Object(garden, "Gate", {50, 250});
  gate.SetInt(ObjectDirection, 90, kWriteOnChange);
  well.SetInt(ObjectDirection, 180, kWriteOnChange);
  // A scene marked as a menu; the row that shows it checks that the action still runs to its end.
  TObjectHandle menu = runtime.project.Scene("Menu");
  menu.SetBool(SceneIsMenu, true, kWriteOnChange);
  const TObjectHandle study = runtime.project.scene;
  // Reads the link each time it is called, so a check sees the scene as it is after the row ran.
  const auto shown = [&] { return game.GetLink(GameCurrentScene); };
  // When a part links this value, its 50 is used as the destination visibility in place of the
  // part's own number (90).
  TObjectHandle half = build.Value("Half", 50);
  TObjectHandle font = runtime.project.game.CreateObject(eFonts, game, GameFontLinks);
  TObjectHandle remarks = runtime.project.game.CreateObject(eCommentSets, heroData, CharacterCommentSets);
  // Taken before any outfit row runs, because the CHANGE_OUTFIT rows switch the Hero to the coat
  // and back.
  const TObjectHandle everyday = hero->GetCurrentOutfit();
  TObjectHandle coat = runtime.project.Outfit(heroData, "Coat");
  TObjectHandle gardenWays = runtime.project.WaySystem(garden, {{0, 0}, {800, 0}, {800, 600}, {0, 600}});
  TObjectHandle wag = build.Action("Wag", {});
  // The scroll-to-object row expects the view's half size, 641 / 2 = 320 and 481 / 2 = 240 in
  // integer division, to be subtracted from the well's point.
  control.shownScene.SetViewSize(641, 481);
  // Reads the live position, so a check sees the character where it is after the row.
  const auto at = [&](THCharacter* c) { return c->GetPosition(); };
  // Set-up that leaves the Hero standing before a row that walks or turns him.
  const auto stand = [&] { hero->StopWalking(true); };
  // Set-up that sets the Hero walking toward (900, 100), so a row meets a character in motion.
  const auto walkAway = [&] { Write(heroData, CharacterDestination, {900, 100}); };

  // One command case: setUp runs before the action and check runs after it, and either may be
  // empty. ranToEnd is the answer that Run is expected to give.
  struct TRow {
    const char* name;
    std::vector<TPartSpec> parts;
    bool skip;
    std::function<void()> setUp;
    bool ranToEnd;
    std::function<void()> check;
  };
  const std::vector<TRow> rows = {
      {"WALK_TO_OBJECT goes on at once", {{eCmdWalkToObject, heroData, well, 0}}, false, stand, true,
       [&] {
         // Without a skip, the part only sets the destination; the Hero is still moving while the
         // action has already ended.
         EXPECT_EQ(heroData.GetPoint(CharacterDestination), (TPoint{600, 420}));
         EXPECT_TRUE(hero->IsMoving());
       }},
      {"WALK_TO_OBJECT in a skip is there at once", {{eCmdWalkToObject, heroData, well, 1}}, true, stand, true,
       [&] {
         // In a skip, the character stands at the target at once instead of walking there.
         EXPECT_EQ(at(hero), (TPoint{600, 420}));
         EXPECT_FALSE(hero->IsMoving());
       }},
      {"WALK_TO_OBJECT_ALT waits", {{eCmdWalkToObjectAlt, {}, well, 1}}, false, [&] { Write(heroData, CharacterPosition, {100, 400}); },
       false, [&] { EXPECT_TRUE(hero->IsMoving()); }},
      {"WALK_TO_POINT waits while walking", {{eCmdWalkToPoint, heroData, {}, 400, 400, 1}}, false,
       [&] { Write(heroData, CharacterPosition, {100, 400}); }, false,
       [&] { EXPECT_EQ(heroData.GetPoint(CharacterDestination), (TPoint{400, 400})); }},
      {"WALK_TO_POINT_ALT goes on at once", {{eCmdWalkToPointAlt, heroData, {}, 200, 450, 0}}, false, stand, true,
       [&] { EXPECT_EQ(heroData.GetPoint(CharacterDestination), (TPoint{200, 450})); }},
      {"WALK_TO_POINT in a skip", {{eCmdWalkToPoint, heroData, {}, 333, 444, 1}}, true, walkAway, true,
       [&] { EXPECT_EQ(at(hero), (TPoint{333, 444})); }},
      {"WALK_TO_OBJECT_AND_WAIT waits", {{eCmdWalkToObjectAndWait, heroData, well}}, false,
       [&] { Write(heroData, CharacterPosition, {100, 400}); }, false, [&] { EXPECT_TRUE(hero->IsMoving()); }},
      {"WAIT_FOR_CHARACTER waits while it walks", {{eCmdWaitForCharacter, heroData}}, false, walkAway, false, {}},
      {"WAIT_FOR_CHARACTER passes a standing one", {{eCmdWaitForCharacter, heroData}}, false, stand, true, {}},
      {"WAIT_FOR_CHARACTER in a skip", {{eCmdWaitForCharacter, heroData}}, true, walkAway, true, {}},
      {"STOP_WALKING", {{eCmdStopWalking, heroData}}, false, walkAway, true,
       [&] { EXPECT_FALSE(hero->IsMoving()); }},
      {"SET_CHARACTER_DIRECTION on a standing character", {{eCmdSetCharacterDirection, {}, {}, 180}}, false, stand,
       true, [&] { EXPECT_EQ(heroData.GetInt(CharacterDirection), 180); }},
      {"SET_CHARACTER_DIRECTION on a walking one", {{eCmdSetCharacterDirection, heroData, {}, 270}}, false, walkAway,
       true, [&] { EXPECT_NE(heroData.GetInt(CharacterDirection), 270); }},
      {"SET_CHARACTER_SPEED", {{eCmdSetCharacterSpeed, gardenerData, {}, 120}}, false, {}, true,
       [&] { EXPECT_EQ(gardener->GetCurrentOutfit().GetInt(OutfitCharacterSpeed), 120); }},
      {"FOLLOW_CHARACTER 1: the current follows", {{eCmdFollowCharacter, gardenerData, wag, 1, 30}}, false, stand,
       true,
       [&] {
         // Both the stored link and the character's live reach distance must read 30.
         EXPECT_EQ(heroData.GetLink(CharacterFollowCharacter), gardenerData);
         EXPECT_EQ(heroData.GetLink(CharacterFollowAction), wag);
         EXPECT_EQ(heroData.GetInt(CharacterFollowReachDistance), 30);
         EXPECT_EQ(hero->GetFollowReachDistance(), 30);
       }},
      {"STOP_FOLLOWING", {{eCmdStopFollowing, heroData}}, false, {}, true,
       [&] { EXPECT_TRUE(heroData.GetLink(CharacterFollowCharacter).IsEmpty()); }},
      {"FOLLOW_CHARACTER 0: Link follows the current", {{eCmdFollowCharacter, gardenerData, {}, 0, 10}}, false, {},
       true, [&] { EXPECT_EQ(gardenerData.GetLink(CharacterFollowCharacter), heroData); }},
      {"CHANGE_OUTFIT keeping the old animations", {{eCmdChangeOutfit, coat, {}, 1}}, false, {}, true,
       [&] {
         // Mode 1 keeps the old outfit's walk animations running after the switch.
         EXPECT_EQ(hero->GetCurrentOutfit(), coat);
         TObjectList walks;
         everyday.GetLinks(OutfitWalkAnimations, 0, walks);
         EXPECT_NE(TGAnimation::FindRunningAnimationByObject(walks.front()), nullptr);
       }},
      {"CHANGE_OUTFIT back, unloading the old animations", {{eCmdChangeOutfit, everyday, {}, 0}}, false, {}, true,
       [&] {
         // Mode 0 unloads the animations of the outfit being left, here the coat's.
         EXPECT_EQ(hero->GetCurrentOutfit(), everyday);
         TObjectList walks;
         coat.GetLinks(OutfitWalkAnimations, 0, walks);
         EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(walks.front()), nullptr);
       }},
      {"CHANGE_COMMENT_SET with none changes nothing", {{eCmdChangeCommentSet, {}, heroData}}, false, {}, true,
       [&] { EXPECT_TRUE(heroData.GetLink(CharacterCurrentCommentSet).IsEmpty()); }},
      {"CHANGE_COMMENT_SET", {{eCmdChangeCommentSet, remarks}}, false, {}, true,
       [&] { EXPECT_EQ(heroData.GetLink(CharacterCurrentCommentSet), remarks); }},
      {"SET_WALKING_SOUND", {{eCmdSetWalkingSound, {}, {}, 0, 0, 0, {}, "steps.ogg"}}, false, {}, true,
       [&] { EXPECT_EQ(hero->GetWalkingSound(), "steps.ogg"); }},
      {"SET_CHARACTER_FONT", {{eCmdSetCharacterFont, font, gardenerData}}, false, {}, true,
       [&] { EXPECT_EQ(gardenerData.GetLink(CharacterFont), font); }},
      {"SET_CHARACTER_ACTIVE 1 deactivates", {{eCmdSetCharacterActive, {}, {}, 1}}, false, {}, true,
       [&] { EXPECT_FALSE(hero->IsActive()); }},
      {"SET_CHARACTER_ACTIVE 0 activates", {{eCmdSetCharacterActive, {}, {}, 0}}, false, {}, true,
       [&] { EXPECT_TRUE(hero->IsActive()); }},
      {"SET_ANIMATION_INDEX", {{eCmdSetAnimationIndex, gardenerData, {}, 2}}, false, {}, true,
       [&] { EXPECT_EQ(gardenerData.GetInt(CharacterAnimIndex), 2); }},
      {"FADE_CHARACTER to a value", {{eCmdFadeCharacter, {}, half, 90, 1000}}, false, {}, true,
       [&] {
         // The time comes from the part (1000), while the visibility comes from the linked Half
         // value (50), not from the part's 90.
         EXPECT_EQ(heroData.GetInt(CharacterTimeToDestVisibility), 1000);
         EXPECT_EQ(heroData.GetInt(CharacterDestVisibility), 50);
       }},
      {"FADE_CHARACTER to Int", {{eCmdFadeCharacter, gardenerData, {}, 20, 0}}, false, {}, true,
       [&] { EXPECT_FLOAT_EQ(gardener->GetAlpha(), 0.2f); }},
      {"PRELOAD_UNLOAD_CHARACTER preloads an absent character", {{eCmdPreloadUnloadCharacter, gardenerData, {}, 0}},
       false, {}, true,
       [&] { EXPECT_NE(TGAnimation::FindRunningAnimationByObject(gardener->GetWalkAnimations()[0]), nullptr); }},
      {"PRELOAD_UNLOAD_CHARACTER unloads it", {{eCmdPreloadUnloadCharacter, gardenerData, {}, 1}}, false, {}, true,
       [&] { EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(gardener->GetWalkAnimations()[0]), nullptr); }},
      {"PRELOAD_UNLOAD_CHARACTER preload in a skip", {{eCmdPreloadUnloadCharacter, gardenerData, {}, 0}}, true, {},
       true,
       [&] { EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(gardener->GetWalkAnimations()[0]), nullptr); }},
      {"PRELOAD_UNLOAD_CHARACTER leaves the shown scene's", {{eCmdPreloadUnloadCharacter, heroData, {}, 1}}, false,
       {}, true,
       [&] { EXPECT_NE(TGAnimation::FindRunningAnimationByObject(hero->GetWalkAnimations()[0]), nullptr); }},
      {"FADE_OBJECT", {{eCmdFadeObject, well, {}, 30, 500}}, false, {}, true,
       [&] {
         // Only the target and the time are written; the fade itself runs in later frames.
         EXPECT_EQ(well.GetInt(ObjectTimeToDestVisibility), 500);
         EXPECT_EQ(well.GetInt(ObjectDestVisibility), 30);
       }},
      {"SET_FADE_EFFECT", {{eCmdSetFadeEffect, {}, {}, 3, 750}}, false, {}, true,
       [&] {
         // Both numbers of the part go into the game object unchanged.
         EXPECT_EQ(game.GetInt(GameFadeEffect), 3);
         EXPECT_EQ(game.GetInt(GameFadeDelay), 750);
       }},
      {"SET_LIGHT_MAP of the shown scene", {{eCmdSetLightMap, {}, {}, 0, 0, 0, {}, "light.png"}}, false, {}, true,
       [&] { EXPECT_EQ(runtime.project.scene.GetPath(SceneLightMap), "light.png"); }},
      {"SET_BRIGHTNESS of a scene", {{eCmdSetBrightness, garden, {}, 40}}, false, {}, true,
       [&] { EXPECT_EQ(garden.GetInt(SceneBrightness), 40); }},
      {"SET_HORIZONTAL_SCROLL_RANGE", {{eCmdSetHorizontalScrollRange, {}, {}, 100, 739}}, false,
       [&] { runtime.project.scene.SetRect(SceneScrollableArea, {5, 6, 7, 8}, kWriteOnChange); }, true,
       [&] { EXPECT_EQ(runtime.project.scene.GetRect(SceneScrollableArea), (TRect{100, 6, 640, 8})); }},
      {"SET_VERTICAL_SCROLL_RANGE", {{eCmdSetVerticalScrollRange, {}, {}, 20, 499}}, false, {}, true,
       [&] { EXPECT_EQ(runtime.project.scene.GetRect(SceneScrollableArea), (TRect{100, 20, 640, 480})); }},
      {"SET_WAY_SYSTEM", {{eCmdSetWaySystem, gardenWays}}, false, {}, true,
       [&] { EXPECT_EQ(garden.GetLink(SceneCurrentWaySystem), gardenWays); }},
      {"SCROLL_TO_OBJECT takes half the view", {{eCmdScrollToObject, well}}, false, {}, true,
       [&] { EXPECT_EQ(game.GetPoint(GameScrollToPoint), (TPoint{600 - 320, 420 - 240})); }},
      {"SCROLL_TO_POINT", {{eCmdScrollToPoint, {}, {}, 12, 34}}, false, {}, true,
       [&] { EXPECT_EQ(game.GetPoint(GameScrollToPoint), (TPoint{12, 34})); }},
      {"SET_SCROLL_CHARACTER", {{eCmdSetScrollCharacter, gardenerData, {}, 1}}, false, {}, true,
       [&] {
         // With 1 as the part's number, the scroll character is set and centring stays off.
         EXPECT_EQ(game.GetLink(GameScrollCharacter), gardenerData);
         EXPECT_FALSE(game.GetBool(GameScrollCenterCharacter));
       }},
      {"QUAKE with a force", {{eCmdQuake, {}, {}, 0, 6, 40}}, false, {}, true,
       [&] {
         // Force 6 and speed 40 are stored, and the quake flag is set.
         EXPECT_TRUE(game.GetBool(GameQuake));
         EXPECT_EQ(game.GetInt(GameQuakeForce), 6);
         EXPECT_EQ(game.GetInt(GameQuakeSpeed), 40);
       }},
      {"QUAKE without a force starts none", {{eCmdQuake, {}, {}, 0, 0, 99}}, false,
       [&] { game.SetBool(GameQuake, false, kWriteOnChange); }, true,
       [&] {
         // With force 0 nothing starts, and the speed is not written either; it keeps the 40 left
         // by the row above, not the 99.
         EXPECT_FALSE(game.GetBool(GameQuake));
         EXPECT_EQ(game.GetInt(GameQuakeSpeed), 40);
       }},
      {"QUAKE 1 stops it", {{eCmdQuake, {}, {}, 1}}, false, [&] { game.SetBool(GameQuake, true, kWriteOnChange); },
       true, [&] { EXPECT_FALSE(game.GetBool(GameQuake)); }},
      {"CHANGE_CHARACTER", {{eCmdChangeCharacter, gardenerData, {}, 1}}, false, [&] { control.calls.clear(); }, true,
       [&] {
         // Mode 1 issues a change with fade 1 and no scene.
         EXPECT_EQ(control.CallsStartingWith("change"),
                   (std::vector<std::string>{"change character Gardener fade 1 scene none"}));
       }},
      {"CHANGE_CHARACTER while a text shows", {{eCmdChangeCharacter, gardenerData}}, false,
       [&] {
         control.calls.clear();
         // While a text or dialog shows, the change must be dropped.
         control.textOrDialog = true;
       },
       true,
       [&] {
         // Cleared first, so the flag never reaches later rows, even when the check fails.
         control.textOrDialog = false;
         EXPECT_TRUE(control.CallsStartingWith("change").empty());
       }},
      {"PLACE_CHARACTER_AT_OBJECT facing as the object", {{eCmdPlaceCharacterAtObject, {}, well, -1}}, false, stand,
       true,
       [&] {
         // Direction -1 takes the well's own direction, 180.
         EXPECT_EQ(at(hero), (TPoint{600, 420}));
         EXPECT_EQ(heroData.GetInt(CharacterDirection), 180);
       }},
      {"PLACE_CHARACTER_AT_POSITION", {{eCmdPlaceCharacterAtPosition, heroData, {}, 250, 410}}, false, {}, true,
       [&] { EXPECT_EQ(at(hero), (TPoint{250, 410})); }},
      {"PLACE_CHARACTER_AT_POSITION into the shown scene", {{eCmdPlaceCharacterAtPosition, gardenerData, study, 700, 400}},
       false, {}, true,
       [&] {
         // Placing the Gardener into the shown study adds him to its character list, next to the
         // Hero. Later rows rely on him staying there.
         EXPECT_EQ(gardenerData.GetLink(CharacterScene), study);
         EXPECT_EQ(at(gardener), (TPoint{700, 400}));
         EXPECT_EQ(control.shownScene.GetCharacterList().size(), 2u);
       }},
      {"KEEP_OBJECTS 2 keeps the characters", {{eCmdKeepObjects, {}, {}, 2, 3}}, false, {}, true,
       [&] { EXPECT_EQ(hero->GetKeepCount(), 4); }},
      {"SNOOP 0 fades the snoop animations in", {{eCmdSnoop, {}, {}, 0, 500}}, false, {}, true,
       [&] { EXPECT_EQ(control.shownScene.GetSnoopState(), kSnoopFadingIn); }},
      {"SNOOP 1 fades them out", {{eCmdSnoop, {}, {}, 1, 500}}, false,
       [&] {
         // Takes the previous row's 500 ms fade-in past its end before the fade-out starts.
         runtime.clock.Advance(600);
         control.shownScene.UpdateSnoopFade();
         control.shownScene.UpdateSnoopFade();  // shown one frame after the fade arrived
         ASSERT_EQ(control.shownScene.GetSnoopState(), kSnoopShown);
       },
       true,
       [&] { EXPECT_EQ(control.shownScene.GetSnoopState(), kSnoopFadingOut); }},
      {"SNOOP 0 in a skip shows nothing", {{eCmdSnoop, {}, {}, 0, 500}}, true, {}, true,
       [&] { EXPECT_NE(control.shownScene.GetSnoopState(), kSnoopFadingIn); }},
      {"SHOW_SCENE", {{eCmdShowScene, garden}}, false, {}, true, [&] { EXPECT_EQ(shown(), garden); }},
      {"SHOW_CHARACTER shows its scene", {{eCmdShowCharacter, heroData}}, false, {}, true,
       [&] { EXPECT_EQ(shown(), study); }},
      {"SHOW_SCENE of a menu, which suspends every action, goes on", {{eCmdShowScene, menu}}, false, {}, true,
       [&] { EXPECT_EQ(shown(), menu); }},
      {"SHOW_SCENE back from the menu", {{eCmdShowScene, study}}, false, {}, true, [&] { EXPECT_EQ(shown(), study); }},
      {"CHANGE_SCENE: turned away from the object", {{eCmdChangeScene, gate, {}, 0, -1}}, false, {}, true,
       [&] {
         // The gate faces 90; -1 turns the character away from it, to 270.
         EXPECT_EQ(shown(), garden);
         EXPECT_EQ(at(hero), (TPoint{50, 250}));
         EXPECT_EQ(heroData.GetInt(CharacterDirection), 270);
       }},
      {"CHANGE_SCENE with a direction", {{eCmdChangeScene, well, {}, 0, 90}}, false, {}, true,
       [&] {
         // An explicit direction, 90, is used as given.
         EXPECT_EQ(shown(), study);
         EXPECT_EQ(at(hero), (TPoint{600, 420}));
         EXPECT_EQ(heroData.GetInt(CharacterDirection), 90);
       }},
      {"SHOW_SCENE in a skip goes into the context", {{eCmdShowScene, garden}}, true, [&] { control.calls.clear(); },
       true,
       [&] {
         // In a skip, the shown scene does not change. The change is made once, at the skip's end,
         // without a fade and into the Garden.
         EXPECT_EQ(shown(), study);
         EXPECT_EQ(control.CallsStartingWith("change"),
                   (std::vector<std::string>{"change character Hero fade 0 scene Garden"}));
       }},
      {"CHANGE_SCENE in a skip places the character only", {{eCmdChangeScene, gate, {}, 0, -1}}, true,
       [&] { control.calls.clear(); }, true,
       [&] {
         // Only the character's scene link and position change; the shown scene stays the study.
         EXPECT_EQ(shown(), study);
         EXPECT_EQ(heroData.GetLink(CharacterScene), garden);
         EXPECT_EQ(at(hero), (TPoint{50, 250}));
         EXPECT_EQ(control.CallsStartingWith("change"),
                   (std::vector<std::string>{"change character Hero fade 0 scene Garden"}));
       }},
      {"CHANGE_CHARACTER in a skip goes into the context", {{eCmdChangeCharacter, gardenerData, {}, 1}}, true,
       [&] { control.calls.clear(); }, true,
       [&] {
         // The skip's end shows the context's character and scene (where the
         // gardener was placed above), unfaded.
         EXPECT_EQ(control.CallsStartingWith("change"),
                   (std::vector<std::string>{"change character Gardener fade 0 scene Scene"}));
       }},
  };
  // SCOPED_TRACE tags each failure with the row's name. Running actions are deleted after every
  // row, so an action that still waits cannot run on in the next row.
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.setUp) row.setUp();
    EXPECT_EQ(Run(row.parts, row.skip), row.ranToEnd);
    if (row.check) row.check();
    TGAction::DeleteAllRunningActions();
  }
}

// Changing to the Garden starts its entering action while the change is fading. The four scene and
// character parts of that action are dropped, each with a warning when actions are traced.
TEST_F(CharacterSceneCommandTest, SceneAndCharacterChangesAreDroppedWhileASceneChangeFades) {
  // The garden's entering action runs inside the change, while it fades.
  TObjectHandle gate = runtime.project.Object(garden, "Gate", {50, 250});
  TObjectHandle well = runtime.project.Object(runtime.project.scene, "Well", {600, 420});
  TObjectHandle entering = runtime.project.OwnAction(garden, SceneActions, "Arrive", 31);
  for (const TPartSpec& part : std::vector<TPartSpec>{{eCmdChangeScene, well}, {eCmdShowScene, runtime.project.scene},
                                                      {eCmdShowCharacter, DataOf(gardener)},
                                                      {eCmdChangeCharacter, DataOf(gardener)},
                                                      {eCmdSetValue, done, {}, 0, 1}})
    build.Part(entering, part);
  SetDebugTraceFlags(kTraceActions);
  TLogCapture log;
  control.calls.clear();
  // The one-part action changes to the Garden and places the Hero at the gate.
  Run({{eCmdChangeScene, gate, {}, 0, -1}}, false);
  EXPECT_EQ(game.GetLink(GameCurrentScene), garden);
  // No change-character call was made, so the dropped part was not run later either.
  EXPECT_TRUE(control.CallsStartingWith("change character").empty());
  EXPECT_EQ(done.GetInt(ValueInt), 1);  // the action went on past them, and they are not repeated
  // The shared end of each warning, with the data id of Arrive, the action whose parts were
  // dropped.
  const std::string ofAction =
      "' action part of action 'Arrive' (data id: " + std::to_string(entering.GetObjectId().GetObjectId()) +
      ") was not executed because scene is currently faded.";
  for (const char* part : {"Change scene", "Show scene", "Show character", "Change character"})
    EXPECT_TRUE(log.Has(LOG_WARNING, std::string("'") + part + ofAction)) << part;
  // Without the action trace they are dropped silently.
  SetDebugTraceFlags(0);
  log.Clear();
  // Changing back and forth runs the Garden's entering action again, this time with no trace set.
  Run({{eCmdChangeScene, well}}, false);
  Run({{eCmdChangeScene, gate}}, false);
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
}

// A waiting walk sets its destination once and ends when the character stands, wherever that is.
TEST_F(CharacterSceneCommandTest, AWaitingWalkWritesOnceAndWaitsUntilTheCharacterStands) {
  TObjectHandle heroData = DataOf(hero);
  TGAction::AddRunningAction(build.Action("Walk", {{eCmdWalkToPoint, heroData, {}, 300, 400, 1}, {eCmdSetValue, done, {}, 0, 1}}));
  // The first frame writes the destination (300, 400) and starts the walk.
  Frame(50);
  // Sent elsewhere meanwhile, the part does not send it back.
  Write(heroData, CharacterDestination, {100, 300});
  // The part is still waiting but does not rewrite the destination.
  Frame(50);
  EXPECT_EQ(heroData.GetPoint(CharacterDestination), (TPoint{100, 300}));
  // At most 40 frames of 50 ms, 2 s in all, stopping as soon as the action has ended.
  for (int i = 0; i < 40 && done.GetInt(ValueInt) == 0; ++i) Frame(50);
  EXPECT_EQ(done.GetInt(ValueInt), 1);
  // The walk ended at the redirected point, not at the part's (300, 400).
  EXPECT_EQ(hero->GetPosition(), (TPoint{100, 300}));
}

// Preloading a character on the shown scene is skipped, with a message-level line rather than a
// warning.
TEST_F(CharacterSceneCommandTest, PreloadOfTheShownScenesCharacterIsATraceLine) {
  SetDebugTraceFlags(kTraceActions);
  TLogCapture log;
  Run({{eCmdPreloadUnloadCharacter, DataOf(hero), {}, 0}}, false);
  EXPECT_TRUE(log.Has(LOG_MESSAGE,
                      "'Preload/Unload character' action part of action 'Part' (data id: ", true));
  // The second half of the line names the character and its object id.
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "was not executed because character 'Hero' (id: " +
                                       std::to_string(hero->GetHandle().GetObjectId().GetObjectId()) +
                                       ") is on current scene.",
                      true));
}

// A character animation taken from an outfit plays as the character's own and sets its animation
// state.
TEST_F(CharacterSceneCommandTest, OutfitAnimationsPlayAsTheCharactersCharacterAnimation) {
  TObjectHandle outfit = hero->GetCurrentOutfit();
  TObjectHandle bow = runtime.project.Animation(outfit, OutfitCharacterAnimations, "Bow",
                                                runtime.project.Frames({"bow1", "bow2", "bow3"}), 100, 1);
  TObjectHandle wave = runtime.project.Animation(outfit, OutfitCharacterAnimations, "Wave",
                                                 runtime.project.Frames({"wave1"}), 100, 1);
  TGAnimation* started = StartAnimationObject(bow, false);
  ASSERT_NE(started, nullptr);
  // Started through StartAnimationObject, the animation's active copy is marked as started by the
  // user.
  EXPECT_TRUE(started->GetActiveObject().GetBool(AnimationStartedByUser));
  EXPECT_EQ(DataOf(hero).GetInt(CharacterAnimState), eCharacterAnim);
  EXPECT_TRUE(IsAnimationOrCharacterAnimationRunning(DataOf(hero)));
  // Only the Hero plays one; the Gardener is unaffected.
  EXPECT_FALSE(IsAnimationOrCharacterAnimationRunning(DataOf(gardener)));
  // One character animation at a time.
  EXPECT_EQ(StartAnimationObject(wave, false), nullptr);
  // Stopping another one does nothing; this one ends it.
  StopAnimationObject(wave);
  EXPECT_TRUE(hero->IsPlayingCharacterAnimation());
  StopAnimationObject(bow);
  // Stopping the bow ends the character animation and returns the Hero to standing.
  EXPECT_FALSE(hero->IsPlayingCharacterAnimation());
  EXPECT_EQ(DataOf(hero).GetInt(CharacterAnimState), eStandingAnim);

  // Played to its end, the character stands again.
  ASSERT_NE(StartAnimationObject(bow, true), nullptr);
  // Four 100 ms frames let the bow run to its end.
  for (int i = 0; i < 4; ++i) Frame(100);
  EXPECT_FALSE(IsAnimationOrCharacterAnimationRunning(DataOf(hero)));
  EXPECT_EQ(DataOf(hero).GetInt(CharacterAnimState), eStandingAnim);
}

}  // namespace
