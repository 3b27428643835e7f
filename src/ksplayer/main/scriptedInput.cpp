// Turning the input script into SDL events.
#include "ksplayer/main/scriptedInput.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "baselib/log.h"

namespace {

constexpr const char* kTextPrefix = "text:";
constexpr const char* kKeyCodePrefix = "keycode:";

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  return event;
}

// A text event holds at most its buffer less the terminator; longer text
// goes in pieces cut between characters.
void AppendText(const std::string& text, std::vector<SDL_Event>& events) {
  constexpr size_t kPiece = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = std::min(at + kPiece, text.size());
    while (end > at && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::memcpy(event.text.text, text.data() + at, end - at);
    events.push_back(event);
    at = end;
  }
}

}  // namespace

std::vector<SDL_Event> ParseScriptedInput(const std::string& script) {
  std::vector<SDL_Event> events;
  size_t start = 0;
  while (start <= script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    const std::string item = script.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    if (item.rfind(kTextPrefix, 0) == 0) {
      AppendText(item.substr(std::strlen(kTextPrefix)), events);
      continue;
    }
    SDL_Keycode key = SDLK_UNKNOWN;
    if (item.rfind(kKeyCodePrefix, 0) == 0) {
      // A key by the code the window system reports, so also one it has no
      // code for (0), which no key name stands for.
      const char* first = item.data() + std::strlen(kKeyCodePrefix);
      const char* last = item.data() + item.size();
      const auto [end, error] = std::from_chars(first, last, key);
      if (error != std::errc() || end != last || first == last) {
        LOG_WARN("Scripted input: bad key code '%s'", item.c_str());
        continue;
      }
    } else {
      key = SDL_GetKeyFromName(item.c_str());
      if (key == SDLK_UNKNOWN) {
        LOG_WARN("Scripted input: unknown key '%s'", item.c_str());
        continue;
      }
    }
    events.push_back(KeyEvent(SDL_KEYDOWN, key));
    events.push_back(KeyEvent(SDL_KEYUP, key));
  }
  return events;
}

void QueueScriptedInput() {
  const char* script = std::getenv("KSPLAYER_INPUT");
  if (!script) return;
  for (SDL_Event event : ParseScriptedInput(script)) SDL_PushEvent(&event);
}
