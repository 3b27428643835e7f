// Test helper of the character tests: a game control that holds run-time
// characters (the current one, talking ones, a text or dialog running) and
// records what characters ask of it; characters dressed in outfits with
// framed walk, stand and talk animations; way systems; and a frame loop that
// steps characters, animations and actions the way the game control does.
//
//   class WalkTest : public CharacterFixture {};
//   TEST_F(WalkTest, ...) {
//     THCharacter* hero = AddCharacter("Hero", {100, 400});
//     hero->GetHandle()...SetPoint(CharacterDestination, {450, 400}, kWriteNotifyOnChange);
//     Frame(50);
//   }
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterEvth.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "testsupport/runtime_fixture.h"

// A game control that knows the characters of a test (the runtime
// fixture's list and current character) and shows a scene that is not
// built unless a test shows it; it records the text, character change and
// interface calls characters make ("text Hello by Hero align 2", "change
// character Hero fade 1 scene none", "update interfaces") with the shell
// calls of its base.
class TCharacterControl : public TTestGameControl {
 public:
  TCharacterControl(TKestrovane* project, TSoundInterface* sound) : TTestGameControl(project, sound) {
    shownScene.SetViewSize(640, 480);
    scene = &shownScene;
    SetScenePaintControl(&shownScene);
  }

  bool textOrDialog = false;
  std::set<const TKestrovaneObject*> talking;
  bool loadingSavegame = false;
  THScene shownScene;
  int gameWidth = 640;
  int gameHeight = 480;

  void GetGameSize(int& width, int& height) override {
    width = gameWidth;
    height = gameHeight;
  }
  TGCharacter* FindCharacter(const TObjectHandle& character) override {
    if (character.IsEmpty()) return nullptr;
    for (TGCharacter* candidate : characters)
      if (candidate->GetHandle() == character) return candidate;
    return nullptr;
  }
  TManagedObject* FindCharacterAnywhere(const TObjectHandle& object) override {
    if (TGCharacter* character = FindCharacter(object)) return character;
    return TTestGameControl::FindCharacterAnywhere(object);
  }
  bool NoTextOrDialog() override { return !textOrDialog; }
  bool IsCharacterTalking(const TObjectHandle& character) override { return talking.count(character.Get()) > 0; }
  bool IsLoadingSavegame() override { return loadingSavegame; }
  void ShowText(const TObjectHandle& text, TGCharacter* speaker, int alignment, const TObjectHandle&,
                const TPoint&) override {
    calls.push_back("text " + std::string(text.GetName().CStr()) + " by " +
                    (speaker ? speaker->GetHandle().GetName().CStr() : "none") + " align " +
                    std::to_string(alignment));
  }
  void ChangeCharacter(const TObjectHandle& character, bool fade, const TObjectHandle& scene) override {
    calls.push_back("change character " + Name(character) + " fade " + std::to_string(fade) + " scene " +
                    Name(scene));
  }
  void UpdateInterfaces() override { calls.push_back("update interfaces"); }

 private:
  static std::string Name(const TObjectHandle& object) { return object.IsEmpty() ? "none" : object.GetName().CStr(); }
};

// One game frame as the game control steps characters: the idle check of
// the shown scene's characters, animations, walking and following of all,
// actions.
inline void StepGameFrame(TFixedClock& clock, const std::vector<TGCharacter*>& characters, int ms) {
  clock.Advance(ms);
  for (TGCharacter* character : characters) {
    const TObjectHandle& data = character->GetHandle();
    TKestrovane* project = data.GetOwner();
    if (project && data.GetLink(xmlname::CharacterScene) == project->GetGameObject().GetLink(xmlname::GameCurrentScene))
      character->UpdateIdle();
  }
  TGAnimation::UpdateRunningAnimations();
  for (TGCharacter* character : characters) {
    character->UpdateWalking();
    character->UpdateFollowing();
  }
  TGAction::ExecuteRunningActions();
  TGAction::RemoveFinishedActions();
}

class CharacterFixture : public ::testing::Test {
 protected:
  // Scene changes without a fade: a transition runs on the clock, which the
  // tests move themselves.
  CharacterFixture() { runtime.project.gameObject.SetInt(xmlname::GameFadeEffect, 0, kWriteOnChange); }
  using TCharacterPtr = std::unique_ptr<THCharacter>;

  ~CharacterFixture() override {
    // Characters go before the running lists the runtime fixture empties.
    control.characters.clear();
    control.currentCharacter = nullptr;
    characters_.clear();
  }

  // A way system of the scene, made its current one.
  TObjectHandle WaySystem(const std::vector<TPoint>& border, const TObjectHandle& scene = {}) {
    const TObjectHandle in = scene.IsEmpty() ? runtime.project.scene : scene;
    TObjectHandle made = runtime.project.WaySystem(in, border);
    TObjectHandle holder = in;
    holder.AddLink(xmlname::SceneCurrentWaySystem, made, false);
    return made;
  }

  // Fills the character's outfit: walk and standing animations in the four
  // directions (the new outfit's own, which have no frames), talk ones too,
  // walkFrames frames of pauseMs each for walking.
  TObjectHandle Dress(const TObjectHandle& character, int speed = 350, int walkFrames = 6, int pauseMs = 90,
                      bool slide = true) {
    using namespace xmlname;
    TObjectHandle outfit = character.GetLink(CharacterCurrentOutfit);
    outfit.SetInt(OutfitCharacterSpeed, speed, kWriteOnChange);
    outfit.SetBool(OutfitSlideWalkAnimation, slide, kWriteOnChange);
    const std::string stem = character.GetName().CStr();
    const auto fill = [&](int field, int frames, const std::string& kind) {
      TObjectList animations;
      outfit.GetLinks(field, 0, animations);
      for (TObjectHandle& animation : animations) {
        std::vector<std::string> names;
        for (int i = 0; i < frames; ++i)
          names.push_back(stem + kind + std::to_string(animation.GetInt(AnimationDirection)) + "_" +
                          std::to_string(i));
        animation.SetVSprite(AnimationSprites, runtime.project.Frames(names, 20, 40), kWriteOnChange);
        animation.SetInt(AnimationPause, pauseMs, kWriteOnChange);
        animation.SetName(TUtf8String(kind + std::to_string(animation.GetInt(AnimationDirection))));
      }
    };
    fill(OutfitWalkAnimations, walkFrames, "walk");
    fill(OutfitStandingAnimations, 1, "stand");
    for (int direction : {270, 90, 180, 0}) {
      TObjectHandle talk = runtime.project.game.CreateObject(eAnimations, outfit, OutfitTalkAnimations);
      talk.SetInt(AnimationDirection, direction, kWriteOnChange);
    }
    fill(OutfitTalkAnimations, 2, "talk");
    // Saved games hold each list ordered by direction.
    runtime.project.game.ValidateBeforeSave(false);
    return outfit;
  }

  // A run-time character, dressed, placed into the scene at the position
  // and initialised, as the game control does at start.
  THCharacter* AddCharacter(const std::string& name, TPoint position, const TObjectHandle& scene = {},
                            bool dress = true) {
    const TObjectHandle in = scene.IsEmpty() ? runtime.project.scene : scene;
    TObjectHandle made = runtime.project.Character(name, in);
    // The state a loaded game gives every character.
    made.SetBool(xmlname::CharacterActive, true, kWriteOnChange);
    made.SetInt(xmlname::CharacterVisibility, 100, kWriteOnChange);
    made.SetInt(xmlname::CharacterDestVisibility, 100, kWriteOnChange);
    made.SetInt(xmlname::CharacterTint, -1, kWriteOnChange);
    made.SetInt(xmlname::CharacterFollowReachDistance, -1, kWriteOnChange);
    made.SetFloat(xmlname::CharacterSize, 100.0f, kWriteOnChange);
    if (dress) Dress(made);
    characters_.push_back(std::make_unique<THCharacter>(made, in));
    THCharacter* character = characters_.back().get();
    control.characters.push_back(character);
    if (!control.currentCharacter) {
      control.currentCharacter = character;
      runtime.project.gameObject.AddLink(xmlname::GameCurrentCharacter, made, false);
    }
    character->PlaceInScene(in, position, -1);
    character->Init();
    character->RebuildScale();
    return character;
  }

  void Frame(int ms) { StepGameFrame(runtime.clock, control.characters, ms); }

  // A writable handle of the character's data object.
  static TObjectHandle DataOf(const TGCharacter* character) { return character->GetHandle(); }

  static void Write(const TObjectHandle& object, int field, TPoint value) {
    TObjectHandle target = object;
    target.SetPoint(field, value, kWriteNotifyOnChange);
  }

  TRuntimeFixture runtime;
  TCharacterControl control{&runtime.project.game, &runtime.sound};

 private:
  std::vector<TCharacterPtr> characters_;
};
