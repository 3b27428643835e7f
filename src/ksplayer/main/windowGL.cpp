// The game window with its OpenGL context, the renderer's start in it, and
// the windows tried when the size asked for cannot be had.
#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "baselib/log.h"
#include "graphicslib/graphicsOGL.h"
#include "ksplayer/main/playerShell.h"
#include "ksplayer/main/staticSetup.h"

namespace {

// Texture pages never grow beyond this edge, whatever the driver allows.
constexpr int kMaxTexturePageSize = 2048;

// A window that could not be set up goes with its context, so that the next
// try starts clean and no stray window stays on the screen.
void DiscardWindowGL() {
  TShellState& shell = ShellState();
  if (shell.glContext) SDL_GL_DeleteContext(shell.glContext);
  if (shell.window) SDL_DestroyWindow(shell.window);
  shell.glContext = nullptr;
  shell.window = nullptr;
}

// Whether the first display can show a window of this size: in full screen
// one of its modes is that large, in a window its desktop is. A window system
// may well make a window larger than the screen, which then cannot be seen
// whole. When the display cannot be asked, SDL is left to try.
bool DisplayCanShow(const TSize& size, bool fullscreen) {
  SDL_DisplayMode mode{};
  // The modes come largest first.
  const int answer = fullscreen ? SDL_GetDisplayMode(0, 0, &mode) : SDL_GetDesktopDisplayMode(0, &mode);
  if (answer != 0 || mode.w <= 0 || mode.h <= 0) return true;
  return size.width <= mode.w && size.height <= mode.h;
}

}  // namespace

// The software rasterizer's threads may still work on the last frame: a
// context left for SDL_Quit to tear down with the display can be destroyed
// under them, and its threads then wait for each other for good. Finishing
// the frame first leaves them idle.
void TPlayerShell::CloseGameWindow() {
  TShellState& shell = ShellState();
  if (shell.glContext && shell.window && SDL_GL_MakeCurrent(shell.window, shell.glContext) == 0) glFinish();
  DiscardWindowGL();
}

bool TPlayerShell::OpenGameWindow(bool explicitSize) {
  TShellState& shell = ShellState();
  const TSize asked = shell.windowSize;
  const bool fullscreen = (shell.windowFlags & SDL_WINDOW_FULLSCREEN) != 0;
  std::vector<TSize> failedWindows;
  if (!explicitSize || DisplayCanShow(asked, fullscreen)) {
    if (CreateWindowGL(asked, shell.gameSize, values_.brightness)) return true;
    if (!fullscreen) failedWindows.push_back(asked);
  }

  // Whatever was asked for, the user gets to play: the game's own size in a
  // window, else a window as large as the desktop.
  shell.windowFlags &= ~static_cast<Uint32>(SDL_WINDOW_FULLSCREEN);
  std::vector<TSize> fallbacks{shell.gameSize};
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
    fallbacks.push_back({desktop.w, desktop.h});
  for (const TSize& size : fallbacks) {
    if (std::find(failedWindows.begin(), failedWindows.end(), size) != failedWindows.end()) continue;
    LOG_WARN("A window of %dx%d cannot be made: the game opens in a window of %dx%d instead.", asked.width,
             asked.height, size.width, size.height);
    if (CreateWindowGL(size, shell.gameSize, values_.brightness)) return true;
    failedWindows.push_back(size);
  }
  return false;
}

bool TPlayerShell::CreateWindowGL(const TSize& windowSize, const TSize& gameSize, int brightness) {
  TShellState& shell = ShellState();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
  SDL_GL_SetAttribute(SDL_GL_RETAINED_BACKING, 1);
  // The renderer uses the fixed-function pipeline: never a core profile.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

  shell.window = SDL_CreateWindow(shell.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  windowSize.width, windowSize.height, shell.windowFlags);
  if (!shell.window) {
    LOG_ERR("problem with SDL_SetVideoMode (%d, %d): %s", windowSize.width, windowSize.height, SDL_GetError());
    return false;
  }
  shell.glContext = SDL_GL_CreateContext(shell.window);
  if (!shell.glContext) {
    LOG_ERR("problem with SDL_SetVideoMode (%d, %d): %s", windowSize.width, windowSize.height, SDL_GetError());
    DiscardWindowGL();
    return false;
  }
  SDL_GL_SetSwapInterval(1);
  glEnable(GL_TEXTURE_2D);
  GLint maxTextureSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  renderer_->SetTexturePageSize(std::min(static_cast<int>(maxTextureSize), kMaxTexturePageSize));

  // A full-screen window may have been given another size than asked for.
  int width = windowSize.width, height = windowSize.height;
  SDL_GL_GetDrawableSize(shell.window, &width, &height);
  shell.windowSize = {width, height};
  if (!renderer_->Init(shell.windowSize, gameSize, shell.viewport)) {
    LOG_ERR("problem with initialization of graphics interface: %s", SDL_GetError());
    if (!(shell.windowSize == gameSize))
      LOG_ERR("Make sure graphics driver is up-to-date. If this does not work disabling wide-screen support could "
              "help.");
    DiscardWindowGL();
    return false;
  }

  int red = 0, green = 0, blue = 0, alpha = 0, depth = 0, doubleBuffer = 0, accelerated = 0;
  SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
  SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
  SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
  SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
  SDL_GL_GetAttribute(SDL_GL_ACCELERATED_VISUAL, &accelerated);
  LOG_MSG("red, green, blue, alpha, depth size: <%d, %d, %d, %d, %d>, doublebuffer <%d>, accelerated <%d>", red,
          green, blue, alpha, depth, doubleBuffer, accelerated);

  shell.brightness = brightness;
  if (brightness != 100) SDL_SetWindowBrightness(shell.window, static_cast<float>(brightness) / 100.0f);
  return true;
}
