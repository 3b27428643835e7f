// TMasterControl: the top of the game control chain. It owns what the whole
// game shares and that does not depend on the game's rules: the loading
// screen, the interaction frame of one paint (scene, interfaces, texts or
// dialog, cursor, console, in that order), the signals through which the
// renderer's blocking fades and the project reader keep the screen alive,
// the script mouse-event handlers, edge scrolling, the screen quake and the
// quit and ignore-click requests.
//
// The game runtime reaches the shell only through this class and
// TGameControl. Every operation the game control fills in is virtual with a
// neutral answer, so runtime tests can drive the runtime with a small double
// of their own; what is built here works the same in such a double.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/signalslot.h"
#include "baselib/stopwatch.h"
#include "graphicslib/paint_control.h"
#include "ksplayer/loadingScreenInfo.h"

class TConsole;
union SDL_Event;
class TCursorControl;
class TFontManager;
class TInteractionState;
class TKestrovane;
class TLoadingControl;
class TSoundInterface;
class TSteamSDK;

// Mouse event codes of the main loop; scripts know them by these names.
enum TMouseEventCode : int {
  eEvtMouseMove = 1,
  eEvtMouseLeftButtonDoubleClick = 2,
  eEvtMouseLeftButtonDown = 3,
  eEvtMouseLeftButtonUp = 4,
  eEvtMouseLeftButtonHold = 5,
  eEvtMouseLeftButtonHolding = 6,
  eEvtMouseRightButtonDoubleClick = 7,
  eEvtMouseRightButtonDown = 8,
  eEvtMouseRightButtonUp = 9,
  eEvtMouseMiddleButtonDown = 10,
  eEvtMouseMiddleButtonUp = 11,
  eEvtMouseWheelUp = 12,
  eEvtMouseWheelDown = 13,
};

// One script mouse-event handler: a global Lua function and the codes it wants.
struct TMouseEventHandler {
  std::string functionName;
  std::vector<int> codes;
};

class TMasterControl : public TSignalSlot, public TPaintControl {
 public:
  TMasterControl();
  ~TMasterControl() override;
  TMasterControl(const TMasterControl&) = delete;
  TMasterControl& operator=(const TMasterControl&) = delete;

  // 256 advances the loading screen and shows it, 4113 runs one frame
  // update, 8194 paints without begin and end, 8193 paints the interfaces.
  void OnSignal(const TSignalMessage& message, TSignalMessage& reply) override;

  // Engines the game shares; null until the game control has them (null
  // while sound is off).
  virtual TSoundInterface* GetSoundEngine() { return nullptr; }
  virtual TFontManager* GetFontManager() { return nullptr; }
  virtual TCursorControl* GetCursorControl() { return nullptr; }
  virtual TSteamSDK* GetSteam() { return nullptr; }
  virtual TInteractionState* GetInteraction() { return nullptr; }
  // The project of the running game.
  virtual TKestrovane* GetGameData() { return nullptr; }

  // The game's resolution; 640 x 480 until the game is loaded. Setting it
  // sizes this control and the loading screen.
  virtual void GetGameSize(int& width, int& height) {
    width = gameWidth_;
    height = gameHeight_;
  }
  void SetGameSize(int width, int height);
  // In game coordinates: the last position passed to DispatchMouseEvent.
  virtual TPoint GetMousePosition() { return mousePosition_; }

  // Movies. Kinds 0 and 1 pause every sound while the movie plays, 3 stops
  // them. False when movies are off or the movie cannot be played.
  virtual bool IsMoviePlaying() { return false; }
  virtual bool PlayMovie(const std::filesystem::path& path, bool fullScreen, int kind) { return false; }
  // One main-loop pass while a movie plays; false once it has ended.
  virtual bool UpdateMovie() { return false; }
  // While a movie plays it reads the window events itself; the window's own
  // (shown, hidden, focus, size) and the quit request go on to this handler,
  // the main loop's.
  virtual void SetMovieHostHandler(std::function<void(const SDL_Event&)> handler) {}
  void EnableMovies(bool enabled) { moviesEnabled_ = enabled; }
  bool AreMoviesEnabled() const { return moviesEnabled_; }

  virtual void RequestQuit() { quitRequested_ = true; }
  virtual bool IsQuitRequested() { return quitRequested_; }
  // The next button release (after a scene change) is not delivered.
  virtual void IgnoreNextClick() { ignoreNextClick_ = true; }
  // Answers the ignore-click flag and clears it.
  bool TakeIgnoreClick();

  // One frame in its fixed order. With beginAndEnd the frame is begun,
  // painted, ended and presented; without it only painted (inside a
  // blocking fade).
  virtual void Paint(bool beginAndEnd);
  using TPaintControl::Paint;
  virtual void PaintInterfaces() {}
  // One frame of game logic.
  virtual void Update() {}

  // What the game control draws inside a frame: the current text (true when
  // one is shown), the dialog choice area (true while a dialog runs), the
  // cursor with the action text over it (or the cursor alone), and the debug
  // console after the game picture is in the window.
  virtual bool DrawTexts() { return false; }
  virtual bool DrawDialog() { return false; }
  virtual void PaintCursor(bool withActionText) {}
  // Draws the debug console (and the memory chart it switches).
  virtual void DrawConsole();

  // The debug console of editor project files. The game control hands it
  // every key first (a release as its code + 10000, a text input with
  // kTextInputKeyCode) and handles the key only when this answers false.
  bool HandleConsoleKey(const std::string& text, int keyCode, int modifiers);
  TConsole& GetConsole() { return *console_; }

  // Mouse input from the main loop: script handlers first, then the game.
  void DispatchMouseEvent(int code, const TPoint& position);
  virtual void OnMouseMove(const TPoint& position) {}
  virtual void OnMouseClick(const TPoint& position, int code) {}
  virtual void OnLeftHolding(const TPoint& position) {}
  // A second registration of the same name changes nothing, nor one past
  // kHandlerListLimit handlers (said in a warning).
  void AddMouseEventHandler(const std::string& functionName, const std::vector<int>& codes);
  bool RemoveMouseEventHandler(const std::string& functionName);
  const std::vector<TMouseEventHandler>& GetMouseEventHandlers() const { return mouseEventHandlers_; }
  // Savegame restore.
  void SetMouseEventHandlers(std::vector<TMouseEventHandler> handlers) { mouseEventHandlers_ = std::move(handlers); }

  // The control that draws the scene (the game control's scene once the game
  // runs); null draws no scene.
  void SetScenePaintControl(TPaintControl* control) { scenePaintControl_ = control; }
  TPaintControl* GetScenePaintControl() const { return scenePaintControl_; }

  // Edge scrolling, once per frame; the scroll speed is in pixels per ms.
  void UpdateEdgeScrolling();
  bool IsCursorAtBorder() const { return cursorAtBorder_; }
  void SetScrollSpeed(float pixelsPerMs) { scrollSpeed_ = pixelsPerMs; }
  float GetScrollSpeed() const { return scrollSpeed_; }

  // The screen quake: the scene shakes by up to force pixels, a new offset
  // every speed ms. A force of 0 or less does not shake.
  void StartQuake(int force, int speed);
  void StopQuake();
  bool IsQuakeActive() const { return quakeActive_; }
  TPoint GetQuakeOffset() const { return quakeOffset_; }

  // The loading screen.
  void SetLoadingScreenInfo(const TLoadingScreenInfo& info) { loadingScreenInfo_ = info; }
  const TLoadingScreenInfo& GetLoadingScreenInfo() const { return loadingScreenInfo_; }
  void ShowLoadingScreen();
  // One whole frame that holds only the loading screen, presented.
  void PresentLoadingScreen();
  // The load is over: the loading screen lets its pictures go (its music
  // plays on until the game is set up).
  void EndLoadingScreen();
  // Null once the game control has let it go after the load.
  TLoadingControl* GetLoadingControl() const { return loadingControl_.get(); }
  void DeleteLoadingControl();

  // Called after a whole frame is painted and before it is shown: the shell
  // reads the finished picture there (frame capture).
  void SetBeforePresent(std::function<void()> hook) { beforePresent_ = std::move(hook); }

 protected:
  // A new random offset for the quake, each axis in -force .. force - 1.
  void ShakeQuakeOffset();

 private:
  int gameWidth_ = 640;
  int gameHeight_ = 480;
  std::vector<TMouseEventHandler> mouseEventHandlers_;
  TPaintControl* scenePaintControl_ = nullptr;
  std::unique_ptr<TLoadingControl> loadingControl_;
  TLoadingScreenInfo loadingScreenInfo_;
  float scrollSpeed_ = 0;
  bool quitRequested_ = false;
  bool ignoreNextClick_ = false;
  TPoint mousePosition_;
  bool cursorAtBorder_ = true;
  bool quakeActive_ = false;
  int quakeForce_ = 0;
  int quakeSpeed_ = 1;
  TPoint quakeOffset_;
  TStopwatch quakeStopwatch_;
  TStopwatch edgeScrollStopwatch_;
  bool moviesEnabled_ = true;
  std::function<void()> beforePresent_;
  std::unique_ptr<TConsole> console_;
};

// The one master control while the game runs (the game control); null before
// start-up and after shutdown.
TMasterControl* GetMasterControl();
