// TCommandQueue: the undo and redo history of the script commands that can
// be undone. Commands up to the current index can be undone, those after it
// redone. A compound step is a run of commands whose first carries the begin
// marker and whose last the end marker; undo and redo treat it as one step.
// No command of the player can be undone, so there the queue stays empty;
// the editor's commands fill it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TCommand;

// Compound markers of a queued command.
enum TCompoundMarker : int {
  kCompoundNone = 0,
  kCompoundBegin = 1,
  kCompoundEnd = 2,
};

class TCommandQueue {
 public:
  TCommandQueue();
  ~TCommandQueue();
  TCommandQueue(const TCommandQueue&) = delete;
  TCommandQueue& operator=(const TCommandQueue&) = delete;

  // Drops the commands that could be redone, then appends.
  void Add(std::unique_ptr<TCommand> command);
  // Discards and deletes every command, last first.
  void Clear();
  void DropRedoTail();
  // False for a position at or beyond the end.
  bool RemoveAt(size_t position);
  // Closes the open compound step at the current command.
  void EndCompound();
  // The command that opened a compound step still open; null when none is.
  TCommand* FindOpenCompound() const;
  bool Undo();
  bool Redo();
  // The script text of the command at the position; "NA" beyond the end.
  std::string GetAsString(size_t position) const;

  int GetCurrentIndex() const { return current_; }
  size_t GetCount() const { return commands_.size(); }
  TCommand* GetCommand(size_t position) const;

 private:
  int current_ = -1;
  std::vector<std::unique_ptr<TCommand>> commands_;
};
