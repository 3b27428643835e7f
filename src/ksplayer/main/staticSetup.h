// The shell's process-wide state and the program's static set-up. The state
// holds what the start-up, the main loop and the player's script commands
// share: window, OpenGL context, window and game size, letterbox, title,
// program path, log file name and hold time. TStaticSetup is constructed once
// before main by the program's main unit: from then on a crash of any later
// step leaves a report.
#pragma once

#include <SDL.h>

#include <string>

#include "baselib/geometry.h"

// Before the game is known the window and the game are 640 x 480.
inline constexpr TSize kDefaultWindowSize{640, 480};
inline constexpr const char* kDefaultWindowTitle = "Kestrovane Player";
inline constexpr const char* kApplicationName = "ksplayer";

struct TShellState {
  SDL_Window* window = nullptr;
  SDL_GLContext glContext = nullptr;
  Uint32 windowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  TSize windowSize = kDefaultWindowSize;
  // The game's resolution; a copy of the window size until the game is known.
  TSize gameSize = windowSize;
  // Where the game picture lies in the window.
  TRect viewport{0, 0, kDefaultWindowSize.width, kDefaultWindowSize.height};
  std::string windowTitle = kDefaultWindowTitle;
  std::string programPath;
  std::string logFileName;
  // Milliseconds the left button must be held for a hold.
  int holdTime = 0;
  // The brightness last asked for, in per cent (100 normal): set from the
  // configuration and by scripts, and read back by scripts even where the
  // display cannot change its gamma.
  int brightness = 100;
};

TShellState& ShellState();

struct TStaticSetup {
  // Installs the crash dumper for the application name "ksplayer", and the
  // log's fatal handler: a fatal line shows its text in a box titled "Fatal
  // Error" and ends the process with 255.
  TStaticSetup();
};
