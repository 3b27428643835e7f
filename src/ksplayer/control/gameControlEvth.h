// THGameControl: the running game, the one game control the player creates.
// It owns the project (until the shell takes it at shutdown), the engines
// the game shares (sound, fonts, cursor, Steam, movies) and the run-time
// objects of what is in play, loads and starts the game, runs one frame per
// main-loop pass in a fixed order, turns keys and clicks into the game's
// reactions and, once the game is loaded, reacts to the writes of the game
// object's fields (OnEvent) inside the write.
//
// Its work is spread over one file per job: gameControlEvth.cpp (life,
// engines, field reactions), gameControlLoad.cpp (opening, loading,
// starting and replacing the game), gameControlUpdate.cpp (the frame),
// gameControlInput.cpp (keys and mouse), gameControlMovies.cpp,
// gameControlTexts.cpp (the displayed texts it owns), gameControlDialogs.cpp
// (the running dialog and its choice area).
//
// A game replacement or a savegame load asked for while the frame, an input
// event or the start of the game runs (actions and script handlers run only
// then) waits for the start of the next frame: the request comes from the
// middle of what it would tear down. A replacement loads its game before it
// answers, so only a game that loaded waits for its turn.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/stopwatch.h"
#include "datastruct/eventhandler.h"
#include "ksplayer/control/keyActions.h"
#include "ksplayer/control/mainLoopHandlerList.h"
#include "ksplayer/gameControl.h"

class TCursorControl;
class TDialogArea;
class THCharacter;
class THText;
class TFontManager;
class THInterface;
class TMSavegame;
class TSavegameStateRead;
class TInteractionState;
class TKestrovaneGame;
class TMovie;
class TSoundInterface;
class TSteamSDK;

class THGameControl : public TGameControl, public TEventHandlerInterface {
 public:
  // Becomes the process-wide game control until it goes. Without a sound
  // engine of the caller's, the game plays through a new TSoundFFMPEG.
  explicit THGameControl(std::unique_ptr<TSoundInterface> soundEngine = nullptr);
  ~THGameControl() override;

  // --- engines and project --------------------------------------------------
  TSoundInterface* GetSoundEngine() override { return soundEngine_.get(); }
  TFontManager* GetFontManager() override { return fontManager_.get(); }
  TCursorControl* GetCursorControl() override { return cursorControl_.get(); }
  TSteamSDK* GetSteam() override { return steam_.get(); }
  TKestrovane* GetGameData() override;
  std::unique_ptr<TKestrovane> ReleaseGameData() override;
  // The game file as opened (absolute).
  const std::filesystem::path& GetGamePath() const { return gamePath_; }
  THScene* GetScene() override { return scene_.get(); }
  TInteractionState* GetInteraction() override { return interaction_.get(); }

  // --- the cursor as the runtime sets it (gameControlEvth.cpp) -------------
  void SetItemCursor(const TObjectHandle& item) override;
  void DropItemCursor() override;
  // A menu's cursor by its own id, shown active; a command's cursor by the
  // command's id, shown inactive.
  void SetCursor(int id, bool active) override;
  // The same ids, keeping the cursor's active or inactive look.
  void ChangeCursor(int id, bool isCursor) override;
  void SetCursorVisible(bool visible) override;
  bool IsCursorVisible() override;
  // The cursor, with the action text beside it when asked and the game
  // draws one.
  void PaintCursor(bool withActionText) override;

  // --- characters (gameControlCharacters.cpp) --------------------------------
  TGCharacter* GetCurrentCharacter() override { return currentCharacter_; }
  std::vector<TGCharacter*> GetCharacters() override;
  TGCharacter* CharacterOfObject(const TObjectHandle& character) override;
  TGCharacter* FindCharacter(const TObjectHandle& character) override;
  // The shown scene's objects first, then the characters, then the shown
  // interfaces' buttons and items.
  TManagedObject* FindCharacterAnywhere(const TObjectHandle& object) override;
  // Makes the character current (its scene shown when it is not); the
  // interaction starts afresh.
  void ChangeCharacter(const TObjectHandle& character, bool fade, const TObjectHandle& scene) override;
  void SkipCharacters() override;
  // Volume by size and balance by place in the view, every 500 ms.
  void UpdateWalkingSounds() override;

  // --- the view's scrolling (gameControlScrolling.cpp) ----------------------
  // One step of the scroll to GameScrollToPoint or of following the scroll
  // character; true when the view moved.
  bool UpdateScrolling();
  // Starts following the character when it is the scroll character and
  // stands near the view's border.
  void FollowScrollCharacter(const TObjectHandle& character) override;
  void CenterOnCharacter() override;

  // --- loading and starting (gameControlLoad.cpp) --------------------------
  bool PreLoad(std::string& gamePath, std::string& password, bool withLoadingScreen) override;
  bool LoadAndInitGame(const std::string& gamePath, const std::string& password, const std::string& language,
                       bool withLoadingScreen) override;
  void RegisterGameHandler() override;
  // At start-up, when nothing runs: a savegame's load is taken at once.
  void StartGame(int menuSavegame) override;
  // The two steps of playing from the start.
  void ShowCurrentScene();
  void RunStartAction();
  // An absolute name is opened as it is, a relative one in the program
  // directory. The new game loads into a project of its own before the
  // answer: false, the running game untouched, when no such file exists,
  // it does not load, it could not start or memory ran out first. Asked for inside a frame or a
  // script, the loaded game takes the running game's place at the start of
  // the next frame.
  bool ReplaceGame(const std::filesystem::path& gameFile, bool runStartAction) override;
  const std::vector<TKeyAction>& GetKeyActions() const { return keyActions_; }

  // --- the frame (gameControlUpdate.cpp) ------------------------------------
  void Update() override;
  void AddMainLoopHandler(const std::string& functionName) override;
  void RemoveMainLoopHandler(const std::string& functionName) override;
  const std::vector<std::string>& GetMainLoopHandlers() const override { return mainLoopHandlers_.Names(); }
  // Savegame restore.
  void SetMainLoopHandlers(std::vector<std::string> names) override { mainLoopHandlers_.Assign(std::move(names)); }

  // --- savegames (gameControlSavegame.cpp) ----------------------------------
  // Before the state is written: the savegame's title, the scene and scroll
  // to save (the playable scene behind a menu), the dialog, the texts' times,
  // the running actions and animations, the characters, the script event
  // registrations and globals. After writing the state the saver empties
  // the ScriptVariables table and sets GameCurrentScene back to the shown
  // scene (a menu's).
  void PrepareSave();
  // After a state was loaded into the project: the player-wide settings,
  // the current character, the dialog, the actions and animations (their
  // shared timer restarted), characters, interfaces with their items,
  // interaction, script registrations and globals, the saved scene with its
  // scroll and edge scrolling, the scroll character, the texts, the
  // language's reaction, the quake and the mouse position. The savegame's
  // name is for warnings.
  void RestoreGameState(const std::filesystem::path& savegame);
  // Loads a savegame file. Its container must open and its game state be
  // read and found whole, once, before anything changes; a savegame of
  // another game file (its stored bare name differs from the running
  // game's file name) replaces the running game first; then the state is
  // loaded and the run-time objects rebuilt. Refused after that switch, the
  // game it switched to plays from its start (the one it left is gone).
  // Memory that runs out refuses the load as any other cause does, until
  // the running game is torn down for the switch or the state is taken:
  // from there on the game cannot be put back, and the player ends in a
  // fatal line. Asked for while a frame, an input event or the start runs
  // (from an action or a script handler), it waits for the next frame.
  bool LoadSavegameFile(const std::filesystem::path& file, const std::string& storedGameFile);
  bool IsLoadingSavegame() override { return loadingSavegame_; }

  // --- movies (gameControlMovies.cpp) ----------------------------------------
  bool IsMoviePlaying() override { return moviePlaying_; }
  bool PlayMovie(const std::filesystem::path& path, bool fullScreen, int kind) override;
  bool UpdateMovie() override;
  void SetMovieHostHandler(std::function<void(const SDL_Event&)> handler) override;

  // --- displayed texts (gameControlTexts.cpp) --------------------------------
  // One blocking current text, at most one background line per speaker and
  // one text per owning object. The texts are told apart by their Texts
  // object (what the action parts name), not by owner.
  void ShowText(const TObjectHandle& text, TGCharacter* speaker, int alignment, const TObjectHandle& font,
                const TPoint& position) override;
  void ShowBackgroundText(const TObjectHandle& text, TGCharacter* speaker, int alignment, const TObjectHandle& font,
                          const TPoint& position) override;
  void ShowObjectText(const TObjectHandle& text, const TObjectHandle& owner, int alignment, const TObjectHandle& font,
                      const TPoint& position) override;
  void RemoveObjectText(const TObjectHandle& owner) override;
  void StopText(const TObjectHandle& text) override;
  void StopCurrentText();
  void ClearTexts();
  // After a savegame's load: the texts shown before it go. The load set
  // aside and deleted the objects they show, so nothing they do as they go
  // reaches the loaded game (its current text stays, no script is told).
  void LetGoOfReplacedTexts();
  void SkipText() override;
  // Once a frame: the texts' parts time out.
  void UpdateCurrentText();
  void ReattachCharacterTexts() override;
  bool IsTextActive(const TObjectHandle& text) override;
  bool NoTextOrDialog() override;
  bool IsCharacterTalking(const TObjectHandle& character) override;
  // The character texts, then the current one; true when that was drawn.
  bool DrawTexts() override;
  // Savegames: every text keeps its part's elapsed time before a save; after
  // a load (the texts cleared before it) every saved active text is shown
  // again: GameCurrentText's as the current text, an object's (an owner
  // that is no character) as that object's text, the rest as background
  // lines.
  void StoreTextTimes();
  void RestoreTexts();
  THText* GetCurrentText() const { return currentText_.get(); }
  const std::vector<std::unique_ptr<THText>>& GetCharacterTexts() const { return characterTexts_; }
  const std::vector<std::unique_ptr<THText>>& GetObjectTexts() const { return objectTexts_; }

  // --- dialogs (gameControlDialogs.cpp) -------------------------------------
  // A dialog runs while the choice area shows one: the mouse then only
  // hovers and chooses its lines, the cursor is the current character's
  // dialog cursor, lit over a line. Starting one while one runs does nothing.
  void StartDialog(const TObjectHandle& dialog) override;
  // Back to the active command's cursor.
  void EndDialog() override;
  TObjectHandle GetDialog() override;
  bool IsDialogRunning() const;
  // The choice area over the game; false while no dialog runs.
  bool DrawDialog() override;
  // After a savegame load: the area shows GameDialog again (no cursor
  // change, no refusal: the area was reset with the running game).
  void RestoreDialog();
  TDialogArea& GetDialogArea() { return *dialogArea_; }
  // The active command of the current character's first interface that has
  // one, told to the character (or, when he has it already, to the game).
  void RestoreActiveCommand();

  // --- keys (gameControlInput.cpp) ------------------------------------------
  void OnKeyDown(const std::string& text, int keyCode, int modifiers) override;
  void OnKeyUp(const std::string& text, int keyCode, int modifiers) override;
  // What the key rules see of the game now.
  TKeyState CurrentKeyState();
  // --- the mouse (gameControlInput.cpp) --------------------------------------
  void OnMouseMove(const TPoint& position) override;
  void OnMouseClick(const TPoint& position, int code) override;
  void OnLeftHolding(const TPoint& position) override;
  void RefreshMouseMove() override;
  void ResetInteraction() override;
  TPoint GetLastMousePosition() const override { return lastMousePosition_; }

  // --- interfaces (gameControlInterfaces.cpp) --------------------------------
  std::vector<TGInterface*> GetAllInterfaces() override;
  // The current character's interfaces that are visible, in its order.
  std::vector<TGInterface*> GetActiveInterfaces() override;
  // The current character's interfaces get its items and evaluate their
  // buttons; every other interface is switched off.
  void UpdateInterfaces() override;
  void LayoutInterfaces(bool placeAtMouse, TGInterface* interface) override;
  void PaintInterfaces() override;
  TManagedObject* FindPlaceholderOfItem(const TObjectHandle& item) override;

  // --- savegames (gameControlSavegames.cpp) ---------------------------------
  // Slot 0 and up: the bookmark of that number; -1: the menu's selected
  // savegame (saving past the end of its list makes a new one); -2 (exists
  // only): the menu's savegame under the mouse; -3 (exists only): any menu
  // savegame.
  bool SavegameExists(int code) override;
  bool SaveSavegameSlot(int slot) override;
  bool LoadSavegameSlot(int slot) override;
  // Reads the savegame's state once, then loads it with the game file it
  // names (as LoadSavegameFile).
  bool LoadSavegame(TMSavegame& savegame) override;
  bool DeleteSavegame(int slot) override;
  // A menu scene's savegame list: the menu savegames of the savegame
  // directory.
  bool ListSavegameNumbers(std::vector<int>& numbers) override;
  std::unique_ptr<TSavegameSlot> CreateSavegameSlot(int number, int width, int height) override;

  // --- the game object's fields (gameControlEvth.cpp) -----------------------
  void OnEvent(int key, int fieldId, TKestrovaneObject* linked) override;

 private:
  // Counts the frames, input events and start-ups in progress while it
  // lives: requests that tear the game down wait while any runs.
  class TBusy {
   public:
    explicit TBusy(THGameControl& control) : control_(control) { ++control_.busy_; }
    ~TBusy() { --control_.busy_; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

   private:
    THGameControl& control_;
  };

  // Opening a game file into a project; gamePath becomes what the full load
  // reads (the project entry of a container), resolvedFile the game file.
  bool PreLoadInto(TKestrovaneGame& project, std::string& gamePath, std::string& password, bool withLoadingScreen,
                   std::filesystem::path& resolvedFile);
  // The full load into a project behind the loading screen.
  bool LoadProject(TKestrovaneGame& project, const std::string& gamePath, const std::string& password,
                   bool withLoadingScreen);
  // Renderer settings, language, cursors and the player-wide settings of the
  // loaded project, then Init.
  bool SetUpLoadedGame(const std::string& language, bool withLoadingScreen);
  // What the game object sets for the whole player, outside the game: the
  // scroll speed, the speech language (none: speech follows the text
  // language) and the mouse's hold time, set from the game object alone, so
  // that nothing a game left before stays.
  void ApplyPlayerWideSettings();
  bool Init();
  bool InitCharacters();
  void InitInterfaces();
  // Every shown interface under the mouse is listed; the first of them (the
  // one on top) makes its button or item the current object. False when
  // none is there.
  bool HitInterfaces(const TPoint& position);
  // GameHideInterfaces, or a menu scene shown where the game hides them.
  bool AreInterfacesHidden() const;
  // The savegame of a slot code: a new bookmark (kept in made) for a
  // number, the menu's selected slot for -1 (with create, a new one after
  // the last when the selection is past the end); null when none.
  TMSavegame* SavegameOfSlot(int slot, bool create, std::unique_ptr<TMSavegame>& made);
  // One run-time character per character of the game, in table order, each
  // at its start object; the first character is the current one.
  void CreateCharacters();
  // The frame's character steps: the idle check of the shown scene's
  // characters before the animations advance, walking and following after.
  void StepCharacters(bool beforeAnimations);
  // The scroll character when it stands in the shown scene and no menu is
  // shown; null otherwise.
  TGCharacter* ScrollCharacterInShownScene();
  void InitFonts();
  void InitKeyActions();
  void InitScripts();
  // The side containers named by the game object, opened with the game data
  // password.
  static void OpenSideContainersOf(const TObjectHandle& gameObject);
  // A game action started by a mouse button, when the game names one.
  void StartGameAction(int field);
  // The current character's Characters object when it stands in the shown
  // scene; empty otherwise.
  TObjectHandle CharacterInShownScene() const;
  // A new displayed text on an active copy of the Texts object.
  std::unique_ptr<THText> MakeText(const TObjectHandle& text, TGCharacter* speaker, const TObjectHandle& owner,
                                   int alignment, const TObjectHandle& font, const TPoint& position, bool background,
                                   bool autoTime);
  // GameCurrentText, told to the cursor.
  void SetCurrentTextField(const TObjectHandle& active);
  // The drawn object that shows an object's text: in the shown scene, then
  // the characters and the interfaces.
  TManagedObject* FindTextOwner(const TObjectHandle& owner);
  // A game loaded to take the running game's place.
  struct TReplacement {
    std::unique_ptr<TKestrovaneGame> project;
    // The game file as opened (absolute).
    std::filesystem::path gameFile;
    // The running game's standard language when the replacement was asked for.
    std::string language;
    TLoadingScreenInfo loadingScreen;
    bool runStartAction = false;
  };
  class TRunningSurroundings;
  // Loads the game file into a project of its own while the running game
  // stays as it was, showing and playing nothing of the new game; null when
  // it does not load or could not start, with why it cannot be played (not
  // logged: the caller says it once, naming what asked for the game). Where
  // memory runs out outside the project's load, std::bad_alloc passes with
  // the running game as it was.
  std::unique_ptr<TReplacement> LoadReplacement(const std::filesystem::path& gameFile, bool runStartAction,
                                                std::string& why);
  // The running game goes and the loaded one takes its place (its project
  // taken out of the replacement), set up behind its loading screen when its
  // start action runs; false (the running game untouched) when its game
  // file no longer opens. Memory that runs out before the running game goes
  // lets std::bad_alloc pass with the running game as it was; after that,
  // the player ends in a fatal line.
  bool SwitchToReplacement(TReplacement& replacement);
  // Entry names are read from the game file's container (none for an editor
  // project) and the side containers its game object names. False when the
  // container does not open.
  static bool OpenGameFiles(const std::filesystem::path& gameFile, const TObjectHandle& gameObject);
  // GameComposedFile := the name of the file in play: what the running game
  // says it plays, and what its savegames name.
  void HoldGameFileName();
  // Everything the running game holds of its project goes, before the
  // project itself does, and the quake it started stops.
  void TearDownRunningGame();
  void RunPendingRequests();
  // The savegame's state, read and its form checked, from its container
  // opened here; null (logged) when it does not open or is damaged.
  std::unique_ptr<TSavegameStateRead> ReadSavegameFile(const std::filesystem::path& file);
  // The load of a state read before; it waits for the next frame like
  // LoadSavegameFile.
  bool LoadSavegameState(const std::filesystem::path& file, const std::string& storedGameFile,
                         std::unique_ptr<TSavegameStateRead> state);
  // How a savegame's load ended.
  enum class TSavegameLoadEnd {
    kLoaded,
    // The running game plays on as it was.
    kRefused,
    // Refused after the switch to the savegame's game file: that game plays
    // from its start, and the refusal was said.
    kRefusedAfterSwitch,
  };
  TSavegameLoadEnd LoadSavegameStateNow(const std::filesystem::path& file, const std::string& storedGameFile,
                                        const TSavegameStateRead& state);

  std::unique_ptr<TKestrovaneGame> game_;
  std::unique_ptr<TSoundInterface> soundEngine_;
  std::unique_ptr<TFontManager> fontManager_;
  std::unique_ptr<TCursorControl> cursorControl_;
  std::unique_ptr<TSteamSDK> steam_;
  std::unique_ptr<TMovie> movie_;
  std::unique_ptr<TInteractionState> interaction_;
  // The shown scene; a replaced game gets a new one, since it holds objects
  // of the old project.
  std::unique_ptr<THScene> scene_;
  // The run-time characters; the scene lists those it shows.
  std::vector<std::unique_ptr<THCharacter>> characters_;
  TGCharacter* currentCharacter_ = nullptr;
  TStopwatch walkingSoundStopwatch_;
  TStopwatch scrollStopwatch_;
  std::unique_ptr<THText> currentText_;
  std::vector<std::unique_ptr<THText>> characterTexts_;
  std::vector<std::unique_ptr<THText>> objectTexts_;
  std::unique_ptr<TDialogArea> dialogArea_;
  int movieKind_ = 0;
  bool moviePlaying_ = false;
  // The process-wide game control before this one: back when this one goes.
  TGameControl* previousControl_;

  std::filesystem::path gamePath_;
  // GameFirstScene, shown by ShowCurrentScene.
  TObjectHandle sceneToShow_;
  TPoint lastMousePosition_{-1, -1};
  // The Interfaces objects under the mouse at the last move.
  TObjectList interfacesUnderMouse_;
  // One per entry of GameInterfaces; they go before the scene and the project.
  std::vector<std::unique_ptr<THInterface>> interfaces_;
  std::vector<TKeyAction> keyActions_;
  TMainLoopHandlerList mainLoopHandlers_;
  int spriteCacheCount_ = 0;
  bool handlerRegistered_ = false;

  int busy_ = 0;
  std::unique_ptr<TReplacement> pendingReplace_;
  struct TSavegameRequest {
    std::filesystem::path file;
    std::string storedGameFile;
    std::unique_ptr<TSavegameStateRead> state;
  };
  std::optional<TSavegameRequest> pendingSavegame_;
  bool loadingSavegame_ = false;
};
