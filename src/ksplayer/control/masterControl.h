// TMasterControl: the top of the game control chain. It owns the engines the
// whole game shares (sound, fonts, cursor, Steam, the interaction state),
// paints each frame in its fixed order and answers the frame and paint
// signals through which the renderer's blocking fades keep the game going.
//
// The game runtime reaches the shell only through this class and
// TGameControl. Every operation here is virtual with a neutral answer so
// that runtime tests can drive the runtime with a small double of their own.
#pragma once

#include <filesystem>

#include "baselib/geometry.h"
#include "baselib/signalslot.h"

class TCursorControl;
class TFontManager;
class TInteractionState;
class TSoundInterface;
class TSteamSDK;

// Signal codes of the game loop (the sound engine's own are 4096..4112, the
// font manager's in baselib/signalslot.h).
inline constexpr int kSignalFrameUpdate = 4113;
inline constexpr int kSignalPaintInterfaces = 8193;
inline constexpr int kSignalPaint = 8194;

class TMasterControl : public TSignalSlot {
 public:
  TMasterControl() = default;
  ~TMasterControl() override = default;
  TMasterControl(const TMasterControl&) = delete;
  TMasterControl& operator=(const TMasterControl&) = delete;

  // 4113 runs one frame update, 8194 paints without begin and end, 8193
  // paints the interfaces only.
  void OnSignal(const TSignalMessage& message, TSignalMessage& reply) override;

  // Null while sound is off.
  virtual TSoundInterface* GetSoundEngine() { return nullptr; }
  virtual TFontManager* GetFontManager() { return nullptr; }
  virtual TCursorControl* GetCursorControl() { return nullptr; }
  virtual TSteamSDK* GetSteam() { return nullptr; }
  virtual TInteractionState* GetInteraction() { return nullptr; }
  virtual void GetGameSize(int& width, int& height) {
    width = 640;
    height = 480;
  }
  // In game coordinates.
  virtual TPoint GetMousePosition() { return {}; }
  virtual bool IsMoviePlaying() { return false; }
  // Kinds 0 and 1 pause every sound while the movie plays, 3 stops them.
  virtual void PlayMovie(const std::filesystem::path& path, bool flag, int kind) {}
  virtual void RequestQuit() {}
  virtual bool IsQuitRequested() { return false; }
  virtual void PaintInterfaces() {}
  // The next button release (after a scene change) is not delivered.
  virtual void IgnoreNextClick() {}
  // With beginAndEnd the frame is begun, painted, ended and presented;
  // without it only painted (inside a blocking fade).
  virtual void Paint(bool beginAndEnd) {}
  // One frame of game logic.
  virtual void Update() {}
};

// The one master control while the game runs (a THGameControl); null before
// start-up and after shutdown.
TMasterControl* GetMasterControl();
