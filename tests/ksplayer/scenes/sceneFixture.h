// Test fixture for scenes, scene objects and interaction: the runtime
// fixture with a shown scene installed in its game control, test characters
// and a drawn object that records the events it gets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/gameXmlNames.h"
#include "testsupport/runtime_fixture.h"
#include "testsupport/test_character.h"
#include "testsupport/test_drawn_object.h"

// A drawn object that records "Name kind" for every event and shows its
// data object's name in the action text.
class TEventRecorder : public TTestDrawnObject {
 public:
  TEventRecorder(const TObjectHandle& object, std::vector<std::string>& log) : TTestDrawnObject(object), log_(log) {}
  void HandleEvent(TObjectEvent& event) override {
    log_.push_back(std::string(handle_.GetName().CStr()) + " " + std::to_string(event.kind));
  }
  std::string GetDisplayName() override { return handle_.GetName().CStr(); }

 private:
  std::vector<std::string>& log_;
};

struct TSceneFixture {
  TSceneFixture() {
    runtime.control.scene = &scene;
    runtime.control.SetScenePaintControl(&scene);
  }

  // A character of the game standing in the scene at the position; the
  // first one added is the current character.
  TTestCharacter* AddCharacter(const std::string& name, const TObjectHandle& inScene, TPoint position = {}) {
    TObjectHandle made = runtime.project.Character(name, inScene);
    made.SetPoint(xmlname::CharacterPosition, position, 2);
    characters.push_back(std::make_unique<TTestCharacter>(made, &characterLog));
    runtime.control.characters.push_back(characters.back().get());
    if (!runtime.control.currentCharacter) {
      runtime.control.currentCharacter = characters.back().get();
      runtime.project.gameObject.AddLink(xmlname::GameCurrentCharacter, made, false);
    }
    return characters.back().get();
  }
  // Shows the scene as a loaded game does: registered, without fading.
  void Show(const TObjectHandle& shown) { scene.ShowSceneRegistered(shown, false); }
  void SetCommand(const TObjectHandle& command) {
    runtime.project.gameObject.AddLink(xmlname::GameActiveCommand, command, false);
  }
  TObjectHandle Game() { return runtime.project.gameObject; }

  TRuntimeFixture runtime;
  std::vector<std::string> characterLog;
  std::vector<std::unique_ptr<TTestCharacter>> characters;
  THScene scene;
};
