// Accessor of ActionParts objects, their display names and the process-wide
// list of command names those display names start with.
#pragma once

#include <string>

#include "datastruct/objecthandle.h"

class TKestrovaneObject;

class TTActionPart {
 public:
  TTActionPart() = default;
  explicit TTActionPart(const TObjectHandle& part) : handle_(part) {}
  const TObjectHandle& GetHandle() const { return handle_; }

  // prefix + " '" + name of the linked object + "' " + suffix.
  std::string GetLinkedName(const std::string& prefix, const std::string& suffix) const;
  // prefix + " '" + file name of ActionPartPath + "'".
  std::string GetPathText(const std::string& prefix) const;
  void UpdateName();

 private:
  TObjectHandle handle_;
};

// The command name, then the names of the linked objects and the file name,
// each in single quotes. Installed as the table's display-name callback.
std::string GetActionPartDisplayName(TKestrovaneObject* part);
// append false empties the list first.
void AddActionPartCommandName(bool append, const std::string& name);
