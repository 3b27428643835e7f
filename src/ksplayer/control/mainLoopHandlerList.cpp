// The mainLoop handlers' list and its frame's pass.
#include "ksplayer/control/mainLoopHandlerList.h"

#include <algorithm>
#include <utility>

// Makes the pass known to the list for as long as it runs.
struct TMainLoopHandlerList::TPassScope {
  // The new pass links to the pass running before it, so nested passes form a chain from pass_.
  // The destructor restores the outer pass on every exit, and copies are deleted so that restore
  // happens once.
  explicit TPassScope(TMainLoopHandlerList& list) : list(list), pass{{}, list.pass_} { list.pass_ = &pass; }
  ~TPassScope() { list.pass_ = pass.outer; }
  TPassScope(const TPassScope&) = delete;
  TPassScope& operator=(const TPassScope&) = delete;
  TMainLoopHandlerList& list;
  TPass pass;
};

TMainLoopHandlerList::TAdded TMainLoopHandlerList::Add(const std::string& name) {
  if (std::find(names_.begin(), names_.end(), name) != names_.end()) return TAdded::eKnown;
  if (names_.size() >= kHandlerListLimit) return TAdded::eFull;
  names_.push_back(name);
  // A name registered again is taken out of every running pass's removed set, so it keeps its turn
  // in each of them. A new name is absent from their copies and waits for the next pass.
  for (TPass* pass = pass_; pass; pass = pass->outer) pass->removed.erase(name);
  return TAdded::eAdded;
}

bool TMainLoopHandlerList::Remove(const std::string& name) {
  const auto found = std::find(names_.begin(), names_.end(), name);
  if (found == names_.end()) return false;
  names_.erase(found);
  // Every running pass, inner and outer, skips the name from now on.
  for (TPass* pass = pass_; pass; pass = pass->outer) pass->removed.insert(name);
  return true;
}

void TMainLoopHandlerList::Assign(std::vector<std::string> names) {
  names_ = std::move(names);
  // Passes stop at their next turn, because their copies name handlers of the replaced list.
  for (TPass* pass = pass_; pass; pass = pass->outer) pass->ended = true;
}

void TMainLoopHandlerList::RunPass(const std::function<void(const std::string& name)>& call) {
  // The copy is taken before the pass is made known, so names added while it runs are never in it.
  const std::vector<std::string> handlers = names_;
  TPassScope scope(*this);
  const TPass& pass = scope.pass;
  for (const std::string& name : handlers) {
    if (pass.ended) break;
    // The removed set is usually empty, and the check then skips hashing the name.
    if (!pass.removed.empty() && pass.removed.count(name) != 0) continue;
    call(name);
  }
}
