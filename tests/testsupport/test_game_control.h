// Test helper: a game control for runtime tests. It installs itself as the
// process-wide game control while it lives and answers what the runtime asks
// of the shell from what the test gives it: the project, the sound engine,
// the drawn objects that mirror data objects, whether a movie plays, the
// interaction state, the shown scene, the characters, placeholder buttons
// of items and the savegame list. The shell operations the scenes call are
// recorded in calls ("cursor 12 active", "reset interaction", "start dialog
// Talk", ...). Everything else keeps the neutral answers of TGameControl.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datastruct/objecthandle.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/managedObject.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scenes/sceneEvth.h"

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
  TInteractionState interaction;
  THScene* scene = nullptr;
  std::vector<TGCharacter*> characters;
  TGCharacter* currentCharacter = nullptr;
  TObjectHandle dialog;
  // Shell operations the runtime called, in order.
  std::vector<std::string> calls;
  // The menu's savegames: their numbers (none: no savegame) and how a slot
  // object is made for one.
  std::vector<int> savegameNumbers;
  std::function<std::unique_ptr<TSavegameSlot>(int number, int width, int height)> makeSavegameSlot;

  // FindCharacterAnywhere answers this object for its data object.
  void AddDrawnObject(TManagedObject* object) { drawn_[object->GetHandle().Get()] = object; }
  void RemoveDrawnObject(TManagedObject* object) { drawn_.erase(object->GetHandle().Get()); }
  // FindPlaceholderOfItem answers this button for the item.
  void SetPlaceholder(const TObjectHandle& item, TManagedObject* button) { placeholders_[item.Get()] = button; }

  TKestrovane* GetGameData() override { return project; }
  TSoundInterface* GetSoundEngine() override { return sound; }
  TInteractionState* GetInteraction() override { return &interaction; }
  THScene* GetScene() override { return scene; }
  TFontManager* GetFontManager() override { return fonts; }
  TManagedObject* FindCharacterAnywhere(const TObjectHandle& object) override {
    auto it = drawn_.find(object.Get());
    return it == drawn_.end() ? nullptr : it->second;
  }
  TManagedObject* FindPlaceholderOfItem(const TObjectHandle& item) override {
    auto it = placeholders_.find(item.Get());
    return it == placeholders_.end() ? nullptr : it->second;
  }
  bool IsMoviePlaying() override { return moviePlaying; }
  void Update() override { ++updates; }

  TGCharacter* GetCurrentCharacter() override { return currentCharacter; }
  std::vector<TGCharacter*> GetCharacters() override { return characters; }
  TGCharacter* CharacterOfObject(const TObjectHandle& character) override {
    for (TGCharacter* candidate : characters)
      if (!character.IsEmpty() && candidate->GetHandle() == character) return candidate;
    return currentCharacter;
  }

  void SetItemCursor(const TObjectHandle& item) override { Note("item cursor " + Name(item)); }
  void DropItemCursor() override { Note("drop item cursor"); }
  void SetCursor(int cursorId, bool active) override {
    Note("cursor " + std::to_string(cursorId) + (active ? " active" : " inactive"));
  }
  void SetCursorVisible(bool visible) override {
    cursorVisible = visible;
    Note(visible ? "show cursor" : "hide cursor");
  }
  bool IsCursorVisible() override { return cursorVisible; }
  bool cursorVisible = true;

  void ResetInteraction() override {
    Note("reset interaction");
    interaction.Reset();
  }
  void RefreshMouseMove() override { Note("refresh mouse move"); }
  void CenterOnCharacter() override { Note("center on character"); }
  void FollowScrollCharacter(const TObjectHandle& character) override { Note("follow " + Name(character)); }
  void LayoutInterfaces(bool, TGInterface*) override { Note("layout interfaces"); }
  void PaintInterfaces() override { Note("paint interfaces"); }
  bool DrawTexts() override {
    Note("draw texts");
    return false;
  }
  void ReattachCharacterTexts() override { Note("reattach texts"); }
  void StartDialog(const TObjectHandle& started) override {
    Note("start dialog " + Name(started));
    dialog = started;
  }
  void EndDialog() override {
    Note("end dialog " + Name(dialog));
    dialog = {};
  }
  TObjectHandle GetDialog() override { return dialog; }

  bool ListSavegameNumbers(std::vector<int>& numbers) override {
    numbers = savegameNumbers;
    return !numbers.empty();
  }
  std::unique_ptr<TSavegameSlot> CreateSavegameSlot(int number, int width, int height) override {
    return makeSavegameSlot ? makeSavegameSlot(number, width, height) : nullptr;
  }

  // The calls that start with the prefix.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls)
      if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    return found;
  }

 private:
  static std::string Name(const TObjectHandle& object) { return object.IsEmpty() ? "none" : object.GetName().CStr(); }
  void Note(const std::string& call) { calls.push_back(call); }

  TGameControl* previous_;
  std::map<const TKestrovaneObject*, TManagedObject*> drawn_;
  std::map<const TKestrovaneObject*, TManagedObject*> placeholders_;
};
