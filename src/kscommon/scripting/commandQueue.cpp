// The command history: adding, dropping, compound steps, undo and redo.
#include "kscommon/scripting/commandQueue.h"

#include "baselib/log.h"
#include "kscommon/scripting/command.h"

// Owns the commands in a vector, with current_ as the index of the last command that is in effect
// (-1 when none is), so the entries after it are the ones that can be redone. Add cuts that redo
// tail before it appends, so a new command always lands right after the current one. Undo walks
// current_ back and Redo walks it forward, and a compound step is walked from its end marker back
// to its begin marker, or forward the other way. Each command gets Discard before it is deleted.
TCommandQueue::TCommandQueue() = default;

TCommandQueue::~TCommandQueue() { Clear(); }

TCommand* TCommandQueue::GetCommand(size_t position) const {
  return position < commands_.size() ? commands_[position].get() : nullptr;
}

void TCommandQueue::Add(std::unique_ptr<TCommand> command) {
  if (!command) return;
  DropRedoTail();
  commands_.push_back(std::move(command));
  ++current_;
}

// Keeps indices 0..current_ only: with 5 commands and current_ 2, this pops index 4, then index 3,
// and stops at a size of 3.
void TCommandQueue::DropRedoTail() {
  while (static_cast<int>(commands_.size()) > current_ + 1) {
    commands_.back()->Discard();
    commands_.pop_back();
  }
}

void TCommandQueue::Clear() {
  while (!commands_.empty()) {
    commands_.back()->Discard();
    commands_.pop_back();
  }
  current_ = -1;
}

bool TCommandQueue::RemoveAt(size_t position) {
  if (position >= commands_.size()) return false;
  commands_[position]->Discard();
  commands_.erase(commands_.begin() + static_cast<long>(position));
  // Keeps current_ on the same command; removing index 0 while current_ is 0 leaves -1, so nothing
  // is left to undo.
  if (current_ >= static_cast<int>(position)) --current_;
  return true;
}

void TCommandQueue::EndCompound() {
  if (current_ < 0) return;
  TCommand& last = *commands_[static_cast<size_t>(current_)];
  if (last.compoundMarker == kCompoundBegin) {
    // A compound of this command alone is no compound.
    last.compoundMarker = kCompoundNone;
    return;
  }
  // Looks back for a begin marker; if none is found, the current command stays unmarked.
  for (int i = current_ - 1; i >= 0; --i) {
    if (commands_[static_cast<size_t>(i)]->compoundMarker == kCompoundBegin) {
      last.compoundMarker = kCompoundEnd;
      return;
    }
  }
}

TCommand* TCommandQueue::FindOpenCompound() const {
  // The newest command that carries any marker decides: a begin marker means a compound step is
  // still open, and an end marker means it was closed.
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    if ((*it)->compoundMarker != kCompoundNone)
      return (*it)->compoundMarker == kCompoundBegin ? it->get() : nullptr;
  }
  return nullptr;
}

bool TCommandQueue::Undo() {
  if (current_ < 0) {
    KS_LOG_AS(LOG_MESSAGE, "TCommandQueue::Undo", "No command to undo in queue.");
    return false;
  }
  if (commands_[static_cast<size_t>(current_)]->compoundMarker != kCompoundEnd) {
    return commands_[static_cast<size_t>(current_--)]->Undo();
  }
  // Every command of the step is undone even after one fails; the answer is true only if all
  // succeeded, and the walk stops after the command with the begin marker or at index 0.
  bool all = true;
  while (current_ >= 0) {
    TCommand& command = *commands_[static_cast<size_t>(current_--)];
    all = command.Undo() && all;
    if (command.compoundMarker == kCompoundBegin) break;
  }
  return all;
}

bool TCommandQueue::Redo() {
  // For an empty queue last is -1, so the starting current_ of -1 already counts as nothing to
  // redo.
  const int last = static_cast<int>(commands_.size()) - 1;
  if (current_ >= last) {
    KS_LOG_AS(LOG_MESSAGE, "TCommandQueue::Redo", "No command to redo in queue.");
    return false;
  }
  if (commands_[static_cast<size_t>(current_ + 1)]->compoundMarker != kCompoundBegin) {
    return commands_[static_cast<size_t>(++current_)]->Redo();
  }
  // Mirrors Undo: it goes forward through the end-marker command, or to the last command, and
  // reports whether every Redo succeeded.
  bool all = true;
  while (current_ < last) {
    TCommand& command = *commands_[static_cast<size_t>(++current_)];
    all = command.Redo() && all;
    if (command.compoundMarker == kCompoundEnd) break;
  }
  return all;
}

std::string TCommandQueue::GetAsString(size_t position) const {
  if (position >= commands_.size()) {
    KS_LOG_AS(LOG_WARNING, "TCommandQueue::GetAsString", "Command-queue index out of bounds");
    return "NA";
  }
  return commands_[position]->commandText;
}
