// Test helper: a game control for runtime tests. It installs itself as the
// process-wide game control while it lives and answers what the runtime asks
// of the shell from what the test gives it: the project, the sound engine,
// the drawn objects that mirror data objects, whether a movie plays.
// Everything else keeps the neutral answers of TGameControl.
#pragma once

#include <map>

#include "datastruct/objecthandle.h"
#include "ksplayer/control/gameControl.h"
#include "ksplayer/managedObject.h"

class TTestGameControl : public TGameControl {
 public:
  explicit TTestGameControl(TKestrovane* project = nullptr, TSoundInterface* sound = nullptr)
      : project(project), sound(sound), previous_(GetGameControl()) {
    SetGameControl(this);
  }
  ~TTestGameControl() override {
    if (GetGameControl() == this) SetGameControl(previous_);
  }

  TKestrovane* project;
  TSoundInterface* sound;
  // The game's fonts; none unless a test gives a manager.
  TFontManager* fonts = nullptr;
  bool moviePlaying = false;
  int updates = 0;

  // FindCharacterAnywhere answers this object for its data object.
  void AddDrawnObject(TManagedObject* object) { drawn_[object->GetHandle().Get()] = object; }
  void RemoveDrawnObject(TManagedObject* object) { drawn_.erase(object->GetHandle().Get()); }

  TKestrovane* GetGameData() override { return project; }
  TSoundInterface* GetSoundEngine() override { return sound; }
  TFontManager* GetFontManager() override { return fonts; }
  TManagedObject* FindCharacterAnywhere(const TObjectHandle& object) override {
    auto it = drawn_.find(object.Get());
    return it == drawn_.end() ? nullptr : it->second;
  }
  bool IsMoviePlaying() override { return moviePlaying; }
  void Update() override { ++updates; }

 private:
  TGameControl* previous_;
  std::map<const TKestrovaneObject*, TManagedObject*> drawn_;
};
