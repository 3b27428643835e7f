// The test input feed: with KSPLAYER_INPUT_FEED naming a file, the player
// plays a scripted session: at the start of a numbered frame (the main
// loop's drawn passes, from 1) it puts that frame's mouse, key and text
// events into the window system's queue, so they reach the game exactly as a
// user's would, and it writes the frames the script names as PNG pictures.
// With KSPLAYER_FRAME_MS set, time is a manual clock that moves that many
// milliseconds per frame and the game's random generator starts from
// KSPLAYER_SEED (1 when unset): a session then plays the same every run.
//
// One command per line, after its frame number; '#' starts a comment:
//   12 move 320 200        the pointer to a game position
//   13 press left          a button down (left, right or middle)
//   14 release left        and up again
//   15 wheel up            (or down)
//   16 key Escape          a key as the window system names it, pressed and released
//   17 text hello          typed text
//   18 capture shot.png    the frame as painted, written as PNG
//   19 quit                closing the window
// Lines out of frame order are fine; a bad line is logged and skipped.
#pragma once

#include <SDL.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/clock.h"
#include "baselib/geometry.h"

class TInputFeed {
 public:
  // The mouse id the feed's pointer events carry. While a feed drives the
  // session, pointer events of the window system (another window mapped under
  // the real pointer, a warp) are dropped so they cannot move the pointer.
  static constexpr Uint32 kFeedMouseId = 0x4B46;
  static bool IsFeedPointerEvent(const SDL_Event& event);

  // Null when KSPLAYER_INPUT_FEED is unset or its file cannot be read.
  static std::unique_ptr<TInputFeed> FromEnvironment();
  // The feed of a script's text.
  static std::unique_ptr<TInputFeed> FromText(const std::string& script);

  // The start of a frame: its events go into the queue, pointer positions
  // turned from game into window coordinates by the letterbox.
  void BeforeFrame(int frame, const TRect& viewport, const TSize& gameSize);
  // The frame is painted and not yet shown: the captures of the frame.
  void OnFramePainted();
  // The events the frame's commands make (for the given letterbox).
  std::vector<SDL_Event> EventsOf(int frame, const TRect& viewport, const TSize& gameSize) const;
  // Captures asked for at that frame.
  std::vector<std::string> CapturesOf(int frame) const;
  // The last frame that has a command.
  int LastFrame() const { return commands_.empty() ? 0 : commands_.rbegin()->first; }

 private:
  struct TCommand {
    std::string verb;
    std::string argument;  // button, key name, text or file
    TPoint position;
  };
  bool AddLine(const std::string& line);

  std::map<int, std::vector<TCommand>> commands_;
  int frame_ = 0;
};

// The manual clock of a scripted session: it moves only when told, by the
// main loop's passes and by the frames a blocking transition shows itself.
class TSteppedClock : public TClock {
 public:
  int64_t ReadCounter() const override { return nowMs_; }
  int64_t CounterFrequency() const override { return 1000; }
  void OnFrameShown() const override { nowMs_ += frameMs_; }
  void SetFrameMs(int ms) { frameMs_ = ms; }
  void Advance(int ms) { nowMs_ += ms; }

 private:
  // Far from 0, so no stopwatch reads a negative time. The sound and movie
  // threads read it too.
  mutable std::atomic<int64_t> nowMs_{1000000};
  int frameMs_ = 0;
};

// With KSPLAYER_FRAME_MS set: installs the manual clock, seeds the game's
// random generator and answers the milliseconds per frame; 0 otherwise
// (real time).
int InstallSessionClock();
// Moves the manual clock on by one frame; nothing in real time.
void AdvanceSessionClock();
