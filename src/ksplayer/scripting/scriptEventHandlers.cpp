// The event registrations to the saved string and back.
#include "ksplayer/scripting/scriptEventHandlers.h"

#include <charconv>

#include "baselib/log.h"
#include "kscommon/scripting/luaNames.h"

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

std::vector<std::string> ReadNames(std::string_view value) {
  std::vector<std::string> names;
  for (std::string_view name : Split(value, ','))
    if (!name.empty() && IsRestorableName(name)) names.emplace_back(name);
  return names;
}

std::vector<TMouseEventHandler> ReadMouseHandlers(std::string_view value) {
  std::vector<TMouseEventHandler> handlers;
  for (std::string_view entry : Split(value, ',')) {
    std::vector<std::string_view> parts = Split(entry, '|');
    TMouseEventHandler handler{std::string(parts.front()), {}};
    for (size_t i = 1; i < parts.size(); ++i) {
      int code = 0;
      const char* end = parts[i].data() + parts[i].size();
      auto [stop, error] = std::from_chars(parts[i].data(), end, code);
      if (error == std::errc() && stop == end && !parts[i].empty()) handler.codes.push_back(code);
    }
    if (handler.codes.empty() || handler.functionName.empty() || !IsRestorableName(handler.functionName)) continue;
    handlers.push_back(std::move(handler));
  }
  return handlers;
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

void ApplyEventRegistrations(const std::string& text, TEventRegistrations& registrations) {
  std::vector<std::string_view> entries = Split(text, ';');
  if (!entries.empty() && entries.back().empty()) entries.pop_back();
  for (std::string_view entry : entries) {
    std::vector<std::string_view> parts = Split(entry, ':');
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    if (parts.size() != 2) continue;
    const std::string_view key = parts[0], value = parts[1];
    if (key == "mainLoop") {
      registrations.mainLoop = ReadNames(value);
    } else if (key == "mouseEvent") {
      registrations.mouseEvent = ReadMouseHandlers(value);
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
