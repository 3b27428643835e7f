// THScene: the shown scene the game control embeds, for the whole run. It
// watches the Scenes object it shows (moving its registration whenever it
// shows another scene) and applies changes of the music, the edge
// scrolling, the light map, the scroll area, the brightness and the way
// system while the scene is shown.
#pragma once

#include "datastruct/eventhandler.h"
#include "ksplayer/scenes/sceneGame.h"

class THScene : public TGScene, public TEventHandlerInterface {
 public:
  THScene() = default;
  ~THScene() override;

  void OnEvent(int key, int fieldId, TKestrovaneObject* linked) override;

  // Shows the scene (a change of GameCurrentScene, a savegame loaded).
  virtual void ShowSceneRegistered(const TObjectHandle& scene, bool fade);
  void ShowSceneOfObject(const TObjectHandle& character, const TObjectHandle& object, bool fade,
                         int direction) override;
  // The shell's names of the two: a scene, and a character sent to an
  // object's place in its scene.
  void EnterScene(const TObjectHandle& scene, bool fade) { ShowSceneRegistered(scene, fade); }
  void EnterSceneAtObject(const TObjectHandle& character, const TObjectHandle& object, bool fade, int direction) {
    ShowSceneOfObject(character, object, fade, direction);
  }

 private:
  // Watches the scene to be shown instead of the one shown now.
  void RegisterWith(const TObjectHandle& scene);

  TObjectHandle registered_;
};
