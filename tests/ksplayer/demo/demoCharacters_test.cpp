// The demo game's characters as run-time characters: placed at their start
// objects they stand in their scenes with the demo's own animations, sized by
// the study's way points; the start action walks the hero to the window,
// with his walk animation turned toward it, and lets him look out.
#include <gtest/gtest.h>

#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "demoGameFile.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/characters/characterFixture.h"
#include "kstables/character.h"
#include "kstables/kestrovaneGame.h"
#include "modellib/modelCache.h"

namespace {

using namespace xmlname;

class DemoCharacters : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadDemoGame(game));
    TObjectHandle gameObject = game.GetGameObject();
    gameObject.AddLink(GameCurrentScene, gameObject.GetLink(GameFirstScene), false);
    gameObject.AddLink(GameCurrentCharacter, gameObject.GetLink(GameFirstCharacter), false);
    // As the game control sets characters up: each at its start object.
    TObjectList all;
    gameObject.GetLinks(GameCharacterLinks, 0, all);
    for (const TObjectHandle& data : all) {
      const TObjectHandle start = data.GetLink(CharacterStartObject);
      characters.push_back(std::make_unique<THCharacter>(data, start.GetParent()));
      THCharacter* character = characters.back().get();
      control.characters.push_back(character);
      character->PlaceInScene(start.GetParent(), start.GetPoint(ObjectPosition), start.GetInt(ObjectDirection));
    }
    for (const auto& character : characters) {
      character->Init();
      character->RebuildScale();
    }
    control.currentCharacter = control.FindCharacter(gameObject.GetLink(GameFirstCharacter));
  }
  void TearDown() override {
    control.characters.clear();
    control.currentCharacter = nullptr;
    characters.clear();
    TGAction::DeleteAllRunningActions();
    TGAnimation::DeleteAllRunningAnimations();
    // The model cache is the process's: what this test asked of it is not
    // the next test's.
    TModelCache::Destroy();
    TComposedFileManager::CloseAll();
  }
  void Frame(int ms) { StepGameFrame(clock, control.characters, ms); }
  THCharacter* Named(const std::string& name) {
    for (const auto& character : characters)
      if (character->GetHandle().GetName().CStr() == name) return character.get();
    return nullptr;
  }
  static std::string Showing(const TGCharacter& character) {
    return character.GetCurrentAnimationObject().GetName().CStr();
  }

  TFixedClock clock{5000};
  TRecordingGraphics graphics;
  TKestrovaneGame game;
  TCharacterControl control{&game, nullptr};
  std::vector<std::unique_ptr<THCharacter>> characters;
};

TEST_F(DemoCharacters, TheyStandInTheirScenesAtTheirSize) {
  THCharacter* hero = Named("Robin");
  THCharacter* gardener = Named("Gardener");
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(gardener, nullptr);
  EXPECT_EQ(hero->GetPosition(), (TPoint{300, 262}));
  EXPECT_EQ(Showing(*hero), "Stand 270");
  EXPECT_EQ(hero->GetHandle().GetInt(CharacterAnimState), eStandingAnim);
  // Between the way points of size 85 at y 214 and 100 at y 290.
  EXPECT_NEAR(hero->GetHandle().GetFloat(CharacterSize), 85.0f + 48.0f / 76.0f * 15.0f, 0.01f);
  // The gardener's scene is not shown: he shows nothing yet.
  EXPECT_EQ(gardener->GetPosition(), (TPoint{770, 252}));
  EXPECT_EQ(gardener->GetMainAnimation(), nullptr);
  hero->Draw();
  EXPECT_GT(hero->GetDrawRect().width, 0);
}

TEST_F(DemoCharacters, TheStartActionWalksTheHeroToTheWindow) {
  THCharacter* hero = Named("Robin");
  const TObjectHandle start = game.GetGameObject().GetLink(GameStartAction);
  TGAction::AddRunningAction(start);
  Frame(20);
  for (int waited = 0; waited <= 800; waited += 100) Frame(100);
  // Off to the window, up and to the left, with the walk animation for left.
  EXPECT_TRUE(hero->IsMoving());
  EXPECT_EQ(Showing(*hero), "Walk 180");
  int frames = 0;
  while (hero->IsMoving() && frames < 200) {
    Frame(20);
    ++frames;
  }
  EXPECT_EQ(hero->GetPosition(), (TPoint{114, 222}));
  EXPECT_LT(frames, 200);
  Frame(20);
  EXPECT_EQ(hero->GetHandle().GetInt(CharacterDirection), 90);
  EXPECT_EQ(Showing(*hero), "Stand 90");
}

}  // namespace
