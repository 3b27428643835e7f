// The main loop: one pass takes the window system's events, hands the mouse
// to the master control, lets the game advance one frame, paints one frame
// and paces the loop (at most 200 passes a second with the input focus, 20
// without; none while the window is hidden). A quit event, SIGTERM, SIGINT,
// SIGHUP or a quit request of the game ends the run.
#pragma once

#include <SDL.h>

#include "baselib/stopwatch.h"
#include "ksplayer/main/mouseInput.h"

class TInputFeed;

class TMainLoop {
 public:
  TMainLoop();

  // One pass; nothing once the run has ended.
  void RunMainLoopStep();
  bool IsRunning() const { return running_; }
  void SetHoldTime(int ms) { mouse_.SetHoldTime(ms); }
  // A scripted session's events go into the queue at the start of each
  // drawn frame (tests).
  void SetInputFeed(TInputFeed* feed) { feed_ = feed; }

  // One event of the window system, as the pass takes it.
  void HandleEvent(const SDL_Event& event);
  bool IsWindowShown() const { return windowShown_; }
  bool HasInputFocus() const { return inputFocus_; }
  const TMouseInput& Mouse() const { return mouse_; }

 private:
  void OnWindowEvent(const SDL_WindowEvent& event);
  void Pace();

  bool running_ = true;
  bool windowShown_ = true;
  bool inputFocus_ = true;
  TMouseInput mouse_;
  TStopwatch frameStopwatch_;
  TInputFeed* feed_ = nullptr;
  int frame_ = 0;
};

// How long a pass sleeps after a frame that took elapsedMs: the rest of 5 ms
// with the input focus, 50 ms without.
int FramePauseMs(bool inputFocus, int elapsedMs);
