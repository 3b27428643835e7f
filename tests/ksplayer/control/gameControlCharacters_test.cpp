// The game control's run-time characters: one per character of the game at
// its start object, the first one current, found for the runtime, changed
// by the call and by the game object's field, walks ended by a skip, and the
// walking sound placed by where the walker stands in the view; the view of a
// wide scene following the walker and scrolling to a point the game sets.
#include <gtest/gtest.h>

#include "baselib/composedfileManager.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "testGame.h"

namespace {

using namespace xmlname;

class GameControlCharacters : public ::testing::Test {
 protected:
  GameControlCharacters() {
    game.project.gameObject.SetInt(GameFadeEffect, 0, kWriteOnChange);
    garden = game.project.Scene("Garden");
    TObjectHandle gate = game.project.Object(garden, "Gate", {300, 420});
    gate.SetInt(ObjectDirection, -1, kWriteOnChange);
    gardener = game.project.Character("Gardener", garden);
    gardener.AddLink(CharacterStartObject, gate, false);
    for (const TObjectHandle& scene : {game.project.scene, garden}) {
      TObjectHandle holder = scene;
      holder.AddLink(SceneCurrentWaySystem, game.project.WaySystem(scene, {{0, 300}, {640, 300}, {640, 480}, {0, 480}}),
                     false);
    }
  }
  ~GameControlCharacters() override {
    TGAction::DeleteAllRunningActions();
    TComposedFileManager::CloseAll();
  }
  std::string Name(TGCharacter* character) const {
    return character ? character->GetHandle().GetName().CStr() : "none";
  }
  std::string ShownScene() { return run.GameObject().GetLink(GameCurrentScene).GetName().CStr(); }

  TTestGame game;
  TObjectHandle garden;
  TObjectHandle gardener;
  TGameControlRun run;
};

TEST_F(GameControlCharacters, EachCharacterStandsAtItsStartObjectAndTheFirstIsCurrent) {
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  ASSERT_EQ(control.GetCharacters().size(), 2u);
  EXPECT_EQ(Name(control.GetCharacters()[0]), "Hero");
  EXPECT_EQ(Name(control.GetCurrentCharacter()), "Hero");
  TGCharacter* hero = control.GetCharacters()[0];
  TGCharacter* other = control.GetCharacters()[1];
  EXPECT_EQ(hero->GetPosition(), (TPoint{100, 400}));
  EXPECT_EQ(other->GetPosition(), (TPoint{300, 420}));
  EXPECT_EQ(other->GetHandle().GetInt(CharacterDirection), 270) << "a start object's -1 faces the viewer";
  EXPECT_EQ(other->GetHandle().GetLink(CharacterScene).GetName().CStr(), std::string("Garden"));
  // The shown scene lists only its own characters.
  ASSERT_EQ(control.GetScene()->GetCharacterList().size(), 1u);
  EXPECT_EQ(control.GetScene()->GetCharacterList()[0], hero);

  EXPECT_EQ(control.FindCharacter(gardener), other);
  EXPECT_EQ(control.FindCharacter({}), nullptr);
  EXPECT_EQ(control.CharacterOfObject({}), hero) << "no character: the current one";
  EXPECT_EQ(control.FindCharacterAnywhere(gardener), other);
  EXPECT_NE(control.FindCharacterAnywhere(game.start), nullptr) << "the shown scene's objects too";
}

TEST_F(GameControlCharacters, ChangingTheCurrentCharacterShowsItsScene) {
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  struct TCase {
    const char* what;
    bool byField;
    TObjectHandle character;
    const char* current;
    const char* scene;
  };
  const std::vector<TCase> cases = {
      {"the gardener by call", false, gardener, "Gardener", "Garden"},
      {"the hero by the game object's field", true, game.hero, "Hero", "Scene"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.byField)
      run.GameObject().AddLink(GameCurrentCharacter, c.character, true);
    else
      control.ChangeCharacter(c.character, false, {});
    run.Frame(20);
    EXPECT_EQ(Name(control.GetCurrentCharacter()), c.current);
    EXPECT_EQ(run.GameObject().GetLink(GameCurrentCharacter).GetName().CStr(), std::string(c.current));
    EXPECT_EQ(run.GameObject().GetLink(GameScrollCharacter).GetName().CStr(), std::string(c.current));
    EXPECT_EQ(ShownScene(), c.scene);
  }
}

TEST_F(GameControlCharacters, FramesWalkTheCharactersAndASkipEndsTheirWalks) {
  game.hero.SetPath(CharacterWalkingSound, "steps.ogg", kWriteOnChange);
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  TGCharacter* hero = control.GetCurrentCharacter();
  TObjectHandle data = hero->GetHandle();
  data.SetPoint(CharacterDestination, {500, 400}, kWriteNotify);
  for (int i = 0; i < 4; ++i) run.Frame(100);
  // At 500 ms the steps sound from where the hero stands in the 640-pixel
  // view as the frame begins: -100 at its left edge, 100 at its right.
  const int balance = hero->GetPosition().x * 200 / 640 - 100;
  EXPECT_TRUE(run.sound->CallsStartingWith("properties steps.ogg").empty());
  run.Frame(100);
  EXPECT_TRUE(hero->IsMoving());
  const std::vector<std::string> placed = run.sound->CallsStartingWith("properties steps.ogg");
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_NE(placed.back().find("bal " + std::to_string(balance)), std::string::npos)
      << placed.back();
  EXPECT_GT(hero->GetPosition().x, 100);
  EXPECT_LT(hero->GetPosition().x, 500);
  control.SkipCharacters();
  EXPECT_FALSE(hero->IsMoving());
  EXPECT_EQ(hero->GetPosition(), (TPoint{500, 400}));
}

TEST_F(GameControlCharacters, TheViewOfAWideSceneFollowsTheWalkerAndScrollsToAPoint) {
  TObjectHandle scene = game.project.scene;
  scene.SetSprite(SceneSprite, TSprite(std::filesystem::path(game.project.Picture("wide", 1280, 480))), kWriteOnChange);
  scene.SetRect(SceneScrollableArea, {0, 0, 1280, 480}, kWriteOnChange);
  TObjectHandle holder = scene.GetLink(SceneCurrentWaySystem);
  holder.SetVPoint(WaySystemBorder, {{0, 300}, {1280, 300}, {1280, 480}, {0, 480}}, kWriteOnChange);
  TObjectHandle gameObject = game.project.gameObject;
  gameObject.SetBool(GameScrollCenterCharacter, true, kWriteOnChange);
  gameObject.SetInt(GameScrollSpeed, 300, kWriteOnChange);
  gameObject.SetInt(GameHorizontalScrollDistance, 100, kWriteOnChange);
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  TGCharacter* hero = control.GetCurrentCharacter();
  EXPECT_EQ(control.GetScene()->GetScrollPosition().x, 0);

  TObjectHandle walker = hero->GetHandle();
  walker.SetPoint(CharacterDestination, {1200, 400}, kWriteNotify);
  for (int i = 0; i < 100 && hero->IsMoving(); ++i) run.Frame(50);
  ASSERT_FALSE(hero->IsMoving());
  for (int i = 0; i < 60; ++i) run.Frame(50);
  // The view's right edge is the scene's: the hero in its right half.
  EXPECT_EQ(control.GetScene()->GetScrollPosition().x, 640);
  EXPECT_EQ(run.GameObject().GetPoint(GameScrollPosition).x, 640);

  // Back to x 200 at 300 pixels a second: 15 pixels a frame.
  run.GameObject().SetPoint(GameScrollToPoint, {200, 0}, kWriteNotify);
  run.Frame(50);
  EXPECT_TRUE(run.GameObject().GetBool(GameScrollTo));
  for (int i = 0; i < 30; ++i) run.Frame(50);
  EXPECT_EQ(control.GetScene()->GetScrollPosition().x, 200);
  EXPECT_FALSE(run.GameObject().GetBool(GameScrollTo)) << "arrived";
  // Then the view goes back to the hero, out of sight on the right.
  run.Frame(50);
  EXPECT_EQ(control.GetScene()->GetScrollPosition().x, 215);
}

}  // namespace
