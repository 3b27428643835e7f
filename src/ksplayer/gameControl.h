// TGameControl: owns the running game and is how the run-time objects reach
// each other: the shown scene, the characters, the interfaces, the displayed
// texts and dialog, scrolling and savegame slots. The runtime calls these
// operations; the shell's game control fills them in. Every operation is
// virtual with a neutral answer so runtime tests can use a small double.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "datastruct/objecthandle.h"
#include "ksplayer/masterControl.h"
#include "ksplayer/savegames/savegameSlot.h"

class TKestrovane;
class THScene;
class TGCharacter;
class TGInterface;
class TManagedObject;
class TMSavegame;

// The key code that a text-input event carries: it equals no key code, so it
// never starts a key action.
inline constexpr int kTextInputKeyCode = -1;

class TGameControl : public TMasterControl {
 public:
  // Start-up, in the order the shell calls these. PreLoad opens the game
  // file (a relative path is taken in the program directory) and reads the
  // settings needed before the window opens; it leaves in gamePath what
  // LoadAndInitGame is to load and in password the container password.
  virtual bool PreLoad(std::string& gamePath, std::string& password, bool withLoadingScreen) { return false; }
  // The full load with the loading screen, then the run-time set-up.
  virtual bool LoadAndInitGame(const std::string& gamePath, const std::string& password, const std::string& language,
                               bool withLoadingScreen) {
    return false;
  }
  virtual void RegisterGameHandler() {}
  // The game plays from its start (its first scene shown, its start action
  // run), or from the menu savegame of that number (0 and up; -1 for
  // none). A savegame that does not load is said in an error line naming
  // it, and the game plays from its start: the savegame's game file where
  // the load had switched to it, else the one loaded.
  virtual void StartGame(int menuSavegame) {}
  // The project outlives the game control: the shell takes it before
  // deleting the game control and deletes it afterwards.
  virtual std::unique_ptr<TKestrovane> ReleaseGameData();

  // Keyboard input from the main loop. A key release arrives through OnKeyUp
  // with the key's own code; text input through OnKeyDown with the text and
  // kTextInputKeyCode.
  virtual void OnKeyDown(const std::string& text, int keyCode, int modifiers) {}
  virtual void OnKeyUp(const std::string& text, int keyCode, int modifiers) {}

  // The shown scene, embedded in the game control.
  virtual THScene* GetScene() { return nullptr; }

  // Characters.
  virtual TGCharacter* GetCurrentCharacter() { return nullptr; }
  virtual std::vector<TGCharacter*> GetCharacters() { return {}; }
  // The run-time character of that object; the current one for an empty
  // handle or a character without one.
  virtual TGCharacter* CharacterOfObject(const TObjectHandle& character) { return GetCurrentCharacter(); }
  // Null for an empty handle or a character without a run-time object.
  virtual TGCharacter* FindCharacter(const TObjectHandle& character) { return nullptr; }
  // The drawn object mirroring that data object among the scene's objects,
  // the characters and the interfaces' objects.
  virtual TManagedObject* FindCharacterAnywhere(const TObjectHandle& object) { return nullptr; }
  virtual void ChangeCharacter(const TObjectHandle& character, bool fade, const TObjectHandle& scene) {}
  virtual void SkipCharacters() {}
  virtual void UpdateWalkingSounds() {}

  // Interfaces.
  virtual std::vector<TGInterface*> GetActiveInterfaces() { return {}; }
  // The active placeholder button of the first shown interface that shows
  // the item; null when none does.
  virtual TManagedObject* FindPlaceholderOfItem(const TObjectHandle& item) { return nullptr; }
  virtual std::vector<TGInterface*> GetAllInterfaces() { return {}; }
  virtual void UpdateInterfaces() {}
  virtual void LayoutInterfaces(bool placeAtMouse, TGInterface* interface) {}

  // Scrolling.
  virtual void CenterOnCharacter() {}
  virtual void FollowScrollCharacter(const TObjectHandle& character) {}
  virtual void ScrollToPoint() {}

  // The cursor control's operations the runtime uses: the item hanging on
  // the cursor, the cursor of a command or scene cursor (24-bit id) shown
  // active or inactive, and its visibility.
  virtual void SetItemCursor(const TObjectHandle& item) {}
  virtual void DropItemCursor() {}
  virtual void SetCursor(int cursorId, bool active) {}
  virtual void SetCursorVisible(bool visible) {}
  virtual bool IsCursorVisible() { return true; }

  // The cursor of a cursor object (isCursor) or of a command button, by its
  // 24-bit id, keeping the cursor's active or inactive look.
  virtual void ChangeCursor(int objectId, bool isCursor) {}

  // Interaction.
  virtual void ResetInteraction() {}
  virtual void RefreshMouseMove() {}
  // The position of the last mouse move the game handled, in game
  // coordinates; (-1, -1) until the first one. Moves the game passes over
  // (a dialog running, the cursor hidden) leave it.
  virtual TPoint GetLastMousePosition() const { return {-1, -1}; }

  // Displayed texts and dialogs. The current (blocking) text: a speaker's
  // line, or a free text at a position; the speaker's background line is
  // removed first. A free text is drawn in the font of the fourth argument
  // (a speaker's line takes his own font).
  virtual void ShowText(const TObjectHandle& text, TGCharacter* speaker, int alignment, const TObjectHandle& font,
                        const TPoint& position) {}
  // A line that does not block; dropped while the speaker says another.
  virtual void ShowBackgroundText(const TObjectHandle& text, TGCharacter* speaker, int alignment,
                                  const TObjectHandle& font, const TPoint& position) {}
  // The text of an object (its data object), replacing its former one; the
  // drawn object mirroring it shows it.
  virtual void ShowObjectText(const TObjectHandle& text, const TObjectHandle& owner, int alignment,
                              const TObjectHandle& font, const TPoint& position) {}
  virtual void RemoveObjectText(const TObjectHandle& owner) {}
  // Stops and deletes the displayed texts of that Texts object.
  virtual void StopText(const TObjectHandle& text) {}
  virtual void SkipText() {}
  // The current text shows that Texts object and is active.
  virtual bool IsTextActive(const TObjectHandle& text) { return false; }
  virtual bool NoTextOrDialog() { return true; }
  virtual bool IsCharacterTalking(const TObjectHandle& character) { return false; }
  virtual void ReattachCharacterTexts() {}
  virtual void StartDialog(const TObjectHandle& dialog) {}
  virtual void EndDialog() {}
  virtual TObjectHandle GetDialog() { return {}; }

  // Savegame slots: a slot number, -1 the one selected in the menu, -2 the
  // one under the mouse, -3 any savegame.
  virtual bool SavegameExists(int code) { return false; }
  virtual bool SaveSavegameSlot(int slot) { return false; }
  virtual bool LoadSavegameSlot(int slot) { return false; }
  // Loads that savegame file (a menu savegame or a bookmark), switching to
  // the game file it was saved from first; false, with the running game
  // left as it was, when it does not load, or, refused after the switch,
  // with the game switched to playing from its start.
  virtual bool LoadSavegame(TMSavegame& savegame) { return false; }
  virtual bool DeleteSavegame(int slot) { return false; }
  virtual bool IsLoadingSavegame() { return false; }
  // The menu scene's savegame list: the numbers of the menu savegames,
  // ascending (false when there is none), and the slot object of one,
  // with the thumbnail size of the scene's savegame areas.
  virtual bool ListSavegameNumbers(std::vector<int>& numbers) { return false; }
  virtual std::unique_ptr<TSavegameSlot> CreateSavegameSlot(int number, int width, int height) { return nullptr; }

  // Loads another game file (relative to the program directory) in place of
  // the running one with the loading screen, shows its current scene and,
  // with runStartAction, runs its start action. False, with the running
  // game left as it was, when the file is missing or does not load.
  virtual bool ReplaceGame(const std::filesystem::path& gameFile, bool runStartAction) { return false; }

  // Script functions called once per frame at the end of Update, each name
  // once, in registration order. Removing an unknown name changes nothing.
  virtual void AddMainLoopHandler(const std::string& functionName) {}
  virtual void RemoveMainLoopHandler(const std::string& functionName) {}
  // The whole list, as a savegame keeps it (scripting/scriptSavegameState.h).
  virtual const std::vector<std::string>& GetMainLoopHandlers() const;
  virtual void SetMainLoopHandlers(std::vector<std::string> names) {}
};

// The one game control while the game runs; null otherwise. The shell sets
// it; runtime tests install a double.
TGameControl* GetGameControl();
void SetGameControl(TGameControl* control);
