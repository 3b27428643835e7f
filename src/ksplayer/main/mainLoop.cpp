// The main-loop pass and the translation of window-system events.
#include "ksplayer/main/mainLoop.h"

#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/main/inputFeed.h"
#include "ksplayer/main/staticSetup.h"
#include "mmedialib/soundInterface.h"
#include "platform/terminationSignals.h"

namespace {

// 5 ms a pass is 200 passes a second with the input focus. Without the focus each pass sleeps a
// fixed 50 ms, whatever the frame took.
constexpr int kFocusedFrameMs = 5;
constexpr int kUnfocusedPauseMs = 50;
// While the window is hidden the pass waits for an event, waking this often
// to see a termination request.
constexpr int kHiddenWaitMs = 250;

}  // namespace

int FramePauseMs(bool inputFocus, int elapsedMs) {
  if (!inputFocus) return kUnfocusedPauseMs;
  if (elapsedMs < 0) elapsedMs = 0;
  // With the focus, the sleep tops the pass up to 5 ms: 2 ms elapsed gives 3, and 7 ms gives 0. A
  // negative reading counts as 0 and gives the full 5.
  return elapsedMs < kFocusedFrameMs ? kFocusedFrameMs - elapsedMs : 0;
}

// The movie handler holds this loop, so the loop must stay alive for as long as the game control
// may call it.
TMainLoop::TMainLoop() {
  mouse_.SetHoldTime(ShellState().holdTime);
  // A playing movie hands the window's events and the quit request on here.
  if (TGameControl* game = GetGameControl())
    game->SetMovieHostHandler([this](const SDL_Event& event) { HandleEvent(event); });
}

void TMainLoop::RunMainLoopStep() {
  if (!running_) return;
  TGameControl* game = GetGameControl();
  // During a movie the pass only plays the movie: the clock does not move, no events are polled
  // and no pacing is done. A frame is counted only while the window is shown.
  if (game && game->IsMoviePlaying()) {
    // A scripted session counts the movie's passes as frames, so its keys
    // reach the movie.
    const TShellState& shell = ShellState();
    if (feed_ && windowShown_) feed_->BeforeFrame(++frame_, shell.viewport, shell.gameSize);
    game->UpdateMovie();
    if (platform::IsTerminationRequested()) running_ = false;
    return;
  }
  if (windowShown_) {
    // The clock and the feed move only on passes that draw; a hidden window advances neither.
    AdvanceSessionClock();
    const TShellState& shell = ShellState();
    if (feed_) feed_->BeforeFrame(++frame_, shell.viewport, shell.gameSize);
  }
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (!feed_ || TInputFeed::IsFeedPointerEvent(event)) HandleEvent(event);
  if (platform::IsTerminationRequested()) running_ = false;
  // A run ended by an event or a signal paints no further frame.
  if (!running_) return;
  if (!windowShown_) {
    // A null event leaves the event in the queue for the next pass's poll. The timeout bounds how
    // long a termination request can wait unseen.
    SDL_WaitEventTimeout(nullptr, kHiddenWaitMs);
    return;
  }

  // The stopwatch is restarted before the game's work, so Pace measures this frame's update and
  // paint.
  frameStopwatch_.Restart();
  // The game may change its hold time while it runs.
  mouse_.SetHoldTime(ShellState().holdTime);
  if (game) {
    const TPoint position = mouse_.Position();
    game->DispatchMouseEvent(eEvtMouseMove, position);
    if (mouse_.TakeHolding()) game->DispatchMouseEvent(eEvtMouseLeftButtonHolding, position);
    const int code = mouse_.TakePending();
    // TakeIgnoreClick is asked on every pass, before the pending code is looked at. When it
    // answers true, the click already taken from the mouse is dropped.
    if (!game->TakeIgnoreClick() && code != 0) game->DispatchMouseEvent(code, position);
    game->Update();
    game->Paint(true);
    if (game->IsQuitRequested()) {
      running_ = false;
      // The last pass returns without pacing.
      return;
    }
  }
  Pace();
}

void TMainLoop::Pace() {
  const int pause = FramePauseMs(inputFocus_, frameStopwatch_.Elapsed());
  if (pause > 0) SDL_Delay(static_cast<Uint32>(pause));
}

void TMainLoop::HandleEvent(const SDL_Event& event) {
  TGameControl* game = GetGameControl();
  switch (event.type) {
    case SDL_QUIT: running_ = false; break;
    case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
    case SDL_KEYDOWN:
      if (game) game->OnKeyDown(std::string(), event.key.keysym.sym, event.key.keysym.mod);
      break;
    case SDL_KEYUP:
      if (game) game->OnKeyUp(std::string(), event.key.keysym.sym, event.key.keysym.mod);
      break;
    case SDL_TEXTINPUT:
      // Typed text reaches the game as a key-down carrying the text and kTextInputKeyCode; real
      // key events pass an empty text.
      if (game) game->OnKeyDown(event.text.text, kTextInputKeyCode, 0);
      break;
    case SDL_MOUSEMOTION: {
      const TShellState& shell = ShellState();
      TPoint target;
      // When Move answers true, the real pointer is put at the target it chose, provided a window
      // exists.
      if (mouse_.Move({event.motion.x, event.motion.y}, shell.viewport, shell.gameSize, target) && shell.window)
        SDL_WarpMouseInWindow(shell.window, target.x, target.y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      // Ctrl is read from the current modifier state when the event is handled, not from the
      // event.
      mouse_.ButtonDown(event.button.button, (SDL_GetModState() & KMOD_CTRL) != 0);
      break;
    case SDL_MOUSEBUTTONUP:
      mouse_.ButtonUp(event.button.button, (SDL_GetModState() & KMOD_CTRL) != 0);
      break;
    case SDL_MOUSEWHEEL:
      // A flipped wheel is negated, so the same sign always means the same physical direction.
      mouse_.Wheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
      break;
    default: break;
  }
}

void TMainLoop::OnWindowEvent(const SDL_WindowEvent& event) {
  TGameControl* game = GetGameControl();
  TSoundInterface* sound = game ? game->GetSoundEngine() : nullptr;
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN: windowShown_ = true; break;
    case SDL_WINDOWEVENT_HIDDEN: windowShown_ = false; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (TGraphicsInterface* renderer = GetGraphics()) {
        TShellState& shell = ShellState();
        shell.windowSize = {event.data1, event.data2};
        // The new window size is stored first; the renderer then resizes the scene with it, the
        // game size and the viewport.
        renderer->ResizeScene(shell.windowSize, shell.gameSize, shell.viewport);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      inputFocus_ = true;
      if (sound) sound->MuteAll(false);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      inputFocus_ = false;
      // Losing the focus mutes all sound and slows the loop to the unfocused pause; gaining it
      // undoes both.
      if (sound) sound->MuteAll(true);
      break;
    default: break;
  }
}
