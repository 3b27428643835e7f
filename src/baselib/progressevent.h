// The progress event of project loads and saves, delivered synchronously to
// an optional handler. The player passes no handler; editors and tools may.
#pragma once

#include <memory>
#include <string>
#include <utility>

struct LoadSaveProgressEvent {
  // No table named yet; -1 is the game object.
  static constexpr int kNoTable = -2;

  LoadSaveProgressEvent(std::string text, int tableId, bool running)
      : text(std::move(text)), tableId(tableId), running(running) {}

  std::unique_ptr<LoadSaveProgressEvent> Clone() const { return std::make_unique<LoadSaveProgressEvent>(*this); }

  int progress = 0;
  // "ProgressLoad%s", "ProgressSave%s", ... sent as they stand.
  std::string text;
  int tableId = kNoTable;
  // False in the closing event of a binary write and the opening one of an XML save.
  bool running = true;
};

class TProgressEventHandler {
 public:
  virtual ~TProgressEventHandler() = default;
  virtual void ProcessEvent(const LoadSaveProgressEvent& event) = 0;
};
