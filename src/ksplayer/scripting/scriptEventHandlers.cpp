// The event registrations to the saved string and back.
#include "ksplayer/scripting/scriptEventHandlers.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "baselib/log.h"
#include "kscommon/scripting/luaNames.h"
#include "ksplayer/scripting/handlerListLimit.h"

namespace {

constexpr std::string_view kSeparators = ";:,|";

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A restored name the engine may call; warns about one it may not.
bool IsRestorableName(std::string_view name) {
  if (IsScriptOwnedGlobalName(name)) return true;
  LOG_WARN("The savegame's event handler '%s' is not restored: it is no script function name.",
           std::string(name).c_str());
  return false;
}

void JoinTo(std::string& text, const std::string& part, bool first) {
  if (!first) text += ',';
  text += part;
}

// A list's entries before the names are judged: views into the saved text.
struct TSavedMouseHandler {
  std::string_view name;
  std::vector<int> codes;
};
std::string_view NameOf(std::string_view name) { return name; }
std::string_view NameOf(const TSavedMouseHandler& handler) { return handler.name; }

// Keeps the first entry of each name, as registration does. A list of more
// distinct names than a game can register is refused whole: false, said in
// one line naming the savegame, and the running game's list stays.
template <class Entry>
bool KeepDistinct(std::vector<Entry>& entries, std::string_view event, const std::filesystem::path& savegame) {
  std::unordered_set<std::string_view> seen;
  std::vector<Entry> kept;
  for (Entry& entry : entries) {
    if (!seen.insert(NameOf(entry)).second) continue;
    if (kept.size() == kHandlerListLimit) {
      LOG_WARN("The savegame '%s' is loaded without its %.*s handlers: it lists more than the %zu a game can "
               "register.",
               savegame.c_str(), static_cast<int>(event.size()), event.data(), kHandlerListLimit);
      return false;
    }
    kept.push_back(std::move(entry));
  }
  entries = std::move(kept);
  return true;
}

void ReadNames(std::string_view value, const std::filesystem::path& savegame, std::vector<std::string>& names) {
  std::vector<std::string_view> saved;
  for (std::string_view name : Split(value, ','))
    if (!name.empty()) saved.push_back(name);
  if (!KeepDistinct(saved, "mainLoop", savegame)) return;
  names.clear();
  for (std::string_view name : saved)
    if (IsRestorableName(name)) names.emplace_back(name);
}

// A code of no mouse event is never dispatched, and one listed twice
// matches as once: a handler keeps the codes of mouse events, each once, so
// a saved list of codes costs a mouse event no more than there are events.
void AddMouseCode(std::string_view text, std::vector<int>& codes) {
  int code = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, code);
  if (error != std::errc() || stop != end || text.empty()) return;
  if (code < eEvtMouseMove || code > eEvtMouseWheelDown) return;
  if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
}

void ReadMouseHandlers(std::string_view value, const std::filesystem::path& savegame,
                       std::vector<TMouseEventHandler>& handlers) {
  std::vector<TSavedMouseHandler> saved;
  for (std::string_view entry : Split(value, ',')) {
    std::vector<std::string_view> parts = Split(entry, '|');
    TSavedMouseHandler handler{parts.front(), {}};
    for (size_t i = 1; i < parts.size(); ++i) AddMouseCode(parts[i], handler.codes);
    if (!handler.codes.empty() && !handler.name.empty()) saved.push_back(std::move(handler));
  }
  if (!KeepDistinct(saved, "mouseEvent", savegame)) return;
  handlers.clear();
  for (TSavedMouseHandler& handler : saved)
    if (IsRestorableName(handler.name)) handlers.push_back({std::string(handler.name), std::move(handler.codes)});
}

}  // namespace

bool IsRegistrableHandlerName(std::string_view name) {
  return name.find_first_of(kSeparators) == std::string_view::npos;
}

std::string FormatEventRegistrations(const TEventRegistrations& registrations) {
  std::string text = "mainLoop:";
  for (size_t i = 0; i < registrations.mainLoop.size(); ++i) JoinTo(text, registrations.mainLoop[i], i == 0);
  text += ";mouseEvent:";
  for (size_t i = 0; i < registrations.mouseEvent.size(); ++i) {
    const TMouseEventHandler& handler = registrations.mouseEvent[i];
    std::string part = handler.functionName;
    for (int code : handler.codes) part += "|" + std::to_string(code);
    JoinTo(text, part, i == 0);
  }
  text += ";animationStarted:" + registrations.animationStarted;
  text += ";animationStopped:" + registrations.animationStopped;
  text += ";textStarted:" + registrations.textStarted;
  text += ";textStopped:" + registrations.textStopped;
  return text;
}

void ApplyEventRegistrations(const std::string& text, TEventRegistrations& registrations,
                             const std::filesystem::path& savegame) {
  std::vector<std::string_view> entries = Split(text, ';');
  if (!entries.empty() && entries.back().empty()) entries.pop_back();
  for (std::string_view entry : entries) {
    std::vector<std::string_view> parts = Split(entry, ':');
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    if (parts.size() != 2) continue;
    const std::string_view key = parts[0], value = parts[1];
    if (key == "mainLoop") {
      ReadNames(value, savegame, registrations.mainLoop);
    } else if (key == "mouseEvent") {
      ReadMouseHandlers(value, savegame, registrations.mouseEvent);
    } else {
      std::string* single = key == "animationStarted" ? &registrations.animationStarted
                            : key == "animationStopped" ? &registrations.animationStopped
                            : key == "textStarted"      ? &registrations.textStarted
                            : key == "textStopped"      ? &registrations.textStopped
                                                        : nullptr;
      if (single && IsRestorableName(value)) *single = value;
    }
  }
}
