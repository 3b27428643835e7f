// The debug console's views of the running actions: the dump of PRINT
// ACTIONS, the list of active copies for completion, and lookups by the
// active copy's name or id.
#include <cstdio>

#include "ksplayer/actions/actionGame.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

template <typename... TArgs>
std::string Format(const char* format, TArgs... args) {
  char line[512];
  std::snprintf(line, sizeof line, format, args...);
  return line;
}

}  // namespace

void TGAction::DumpRunningActions(std::vector<std::string>& lines) {
  if (GetRunningActions().empty()) {
    lines.emplace_back("No actions running");
    return;
  }
  lines.emplace_back("Running Actions:");
  for (const auto& running : GetRunningActions()) {
    const TObjectHandle& active = running->GetActiveObject();
    lines.push_back(Format("Action \"%s\" (active id: %d, data id: %d)", active.GetName().CStr(),
                           active.GetObjectId().GetObjectId(), running->GetDataObject().GetObjectId().GetObjectId()));
    TObjectList parts;
    running->GetDataObject().GetLinksSorted(ActionActionParts, parts);
    const int index = active.GetInt(ActionActionPartIndex);
    const int count = static_cast<int>(parts.size());
    // Before its first part (-1) or after its last one an action names no part.
    if (index >= 0 && index < count) {
      const TObjectHandle& part = parts[static_cast<size_t>(index)];
      lines.push_back(Format("Current action part: \"%s\" (id: %d, nr: %d/%d)", part.GetName().CStr(),
                             part.GetObjectId().GetObjectId(), index + 1, count));
    } else {
      lines.push_back(Format("Current action part: none (nr: %d/%d)", index + 1, count));
    }
    lines.emplace_back();
  }
}

void TGAction::ListRunningActions(TObjectList& out) {
  out.clear();
  for (const auto& running : GetRunningActions()) out.push_back(running->GetActiveObject());
}

TObjectHandle TGAction::FindRunningActionByName(const std::string& name) {
  for (const auto& running : GetRunningActions())
    if (name == running->GetActiveObject().GetName().CStr()) return running->GetActiveObject();
  return {};
}

TObjectHandle TGAction::FindRunningActionByActiveId(int activeId) {
  for (const auto& running : GetRunningActions())
    if (running->GetActiveObject().GetObjectId().GetObjectId() == activeId) return running->GetActiveObject();
  return {};
}
