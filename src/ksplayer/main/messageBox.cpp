// SDL message boxes and the quit event.
#include "ksplayer/main/messageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "baselib/log.h"

namespace {

// Any non-empty value other than "0" turns dialogs off, so "1" or "yes" silence them while "" and
// "0" leave them on.
bool DialogsDisabled() {
  const char* value = std::getenv("KSPLAYER_NO_DIALOGS");
  return value && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

void ShowMessageBox(const std::string& title, const std::string& text) {
  if (!DialogsDisabled()) {
    SDL_MessageBoxButtonData button{};
    button.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    button.buttonid = 0;
    button.text = "OK";
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.window = nullptr;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = 1;
    box.buttons = &button;
    int pressed = 0;
    // SDL answers 0 once the box was shown and closed; any failure falls through to standard error
    // so the text is never lost.
    if (SDL_ShowMessageBox(&box, &pressed) == 0) return;
  }
  // An empty title drops the ": " separator, so ("", "Oops") prints just "Oops".
  std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
}

void TerminateApplication() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // A quit event that cannot be queued would never reach the main loop, so the log is flushed and
  // the process ends at once with status 1.
  if (SDL_PushEvent(&quit) < 0) {
    LOG_ERR("SDL_QUIT event can't be pushed: %s\n", SDL_GetError());
    Log::Flush();
    std::exit(1);
  }
}
