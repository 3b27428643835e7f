// THCharacter: the run-time character the game control creates. It watches
// the character object and its current outfit, and turns every relevant
// field write (from action parts, scripts, the interaction state or a loaded
// savegame) into the character's reaction at once, inside the write: a new
// destination starts a walk, a new outfit loads its animations, a new
// position stops it there, a new scene moves it, and so on.
#pragma once

#include "datastruct/eventhandler.h"
#include "ksplayer/characters/characterGame.h"

class THCharacter : public TGCharacter, public TEventHandlerInterface {
 public:
  THCharacter(const TObjectHandle& character, const TObjectHandle& scene);
  // Leaves the character and its outfit before the character part goes.
  ~THCharacter() override;

  void OnEvent(int key, int fieldId, TKestrovaneObject* linked) override;

 private:
  // The outfit the handler is registered with: it moves with every change
  // of CharacterCurrentOutfit.
  TObjectHandle watchedOutfit_;
};
