// Preloaded into the player: at the first frame it presents, writes the
// text of FATAL_LINE_TEXT as a fatal line through the player's log (the
// program exports its symbols), then lets the frame go on as SDL would.
#include <dlfcn.h>

#include <cstdlib>

struct SDL_Window;

namespace {

// void Log::Write(int level, const char* file, int line, const char* function, const char* format, ...)
using TLogWrite = void (*)(int, const char*, int, const char*, const char*, ...);
constexpr const char* kLogWrite = "_ZN3Log5WriteEiPKciS1_S1_z";
constexpr int kFatalLevel = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
  const char* text = std::getenv("FATAL_LINE_TEXT");
  if (text)
    if (auto write = reinterpret_cast<TLogWrite>(dlsym(RTLD_DEFAULT, kLogWrite)))
      write(kFatalLevel, __FILE__, __LINE__, __func__, "%s", text);
  // Without the player's log (or when the fatal line came back) the frame is
  // shown as usual.
  if (auto swap = reinterpret_cast<void (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"))) swap(window);
}
