// The desktop clipboard over SDL. The video subsystem is started on first
// use and kept until the process ends, since the desktop drops the text a
// program offers as soon as that program's connection to it closes.
#include "platform/systemClipboard.h"

#include <SDL.h>

TSystemClipboard& TSystemClipboard::Get() {
  static TSystemClipboard clipboard;
  return clipboard;
}

TSystemClipboard::~TSystemClipboard() {
  if (startedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool TSystemClipboard::Open() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    startedVideo_ = true;
  }
  open_ = true;
  return true;
}

void TSystemClipboard::Close() { open_ = false; }

bool TSystemClipboard::SetText(const std::string& text) {
  return open_ && SDL_SetClipboardText(text.c_str()) == 0;
}

bool TSystemClipboard::HasText() const { return open_ && SDL_HasClipboardText() == SDL_TRUE; }

bool TSystemClipboard::GetText(std::string& text) const {
  text.clear();
  if (!open_) return false;
  char* offered = SDL_GetClipboardText();
  if (!offered) return false;
  text = offered;
  SDL_free(offered);
  return !text.empty();
}
