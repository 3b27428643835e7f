// The script functions the game control calls at the end of every frame
// ("mainLoop" handlers), in the order they were registered, each name once.
// A frame's pass calls the handlers registered when it began and not
// removed since: a handler registered during the pass starts with the next
// frame, one removed before its turn is not called, and one removed and
// registered again keeps its turn. The pass costs one step per handler
// however long the list: it walks its own copy, and the names removed
// while it runs are kept aside in a hashed set instead of the live list
// being searched at every turn. KeyEqual is how names compare.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ksplayer/scripting/handlerListLimit.h"

template <class KeyEqual = std::equal_to<std::string>>
class TMainLoopHandlerList {
 public:
  enum class TAdded { eAdded, eKnown, eFull };

  explicit TMainLoopHandlerList(KeyEqual equal = KeyEqual()) : equal_(std::move(equal)) {}
  TMainLoopHandlerList(const TMainLoopHandlerList&) = delete;
  TMainLoopHandlerList& operator=(const TMainLoopHandlerList&) = delete;

  // Registers the name at the end; a name registered already or a list of
  // kHandlerListLimit names stays as it was.
  TAdded Add(const std::string& name) {
    if (std::any_of(names_.begin(), names_.end(), [&](const std::string& known) { return equal_(known, name); }))
      return TAdded::eKnown;
    if (names_.size() >= kHandlerListLimit) return TAdded::eFull;
    names_.push_back(name);
    for (TPass* pass = pass_; pass; pass = pass->outer) pass->removed.erase(name);
    return TAdded::eAdded;
  }

  // False when the name is not registered.
  bool Remove(const std::string& name) {
    const auto found =
        std::find_if(names_.begin(), names_.end(), [&](const std::string& known) { return equal_(known, name); });
    if (found == names_.end()) return false;
    names_.erase(found);
    for (TPass* pass = pass_; pass; pass = pass->outer) pass->removed.insert(name);
    return true;
  }

  // A restored list in place of this one: distinct names, at most
  // kHandlerListLimit of them (the restore sees to both). A pass that is
  // running ends: its handlers belonged to the list replaced.
  void Assign(std::vector<std::string> names) {
    names_ = std::move(names);
    for (TPass* pass = pass_; pass; pass = pass->outer) pass->ended = true;
  }

  const std::vector<std::string>& Names() const { return names_; }

  // Calls call(name) for each handler of this pass, as said above. A
  // handler may start a pass of its own inside this one.
  template <class Call>
  void RunPass(Call&& call) {
    const std::vector<std::string> handlers = names_;
    TPassScope scope(*this);
    TPass& pass = scope.pass;
    for (const std::string& name : handlers) {
      if (pass.ended) break;
      if (!pass.removed.empty() && pass.removed.count(name) != 0) continue;
      call(name);
    }
  }

 private:
  struct TPass {
    // Removed since the pass began and not registered again.
    std::unordered_set<std::string, std::hash<std::string>, KeyEqual> removed;
    TPass* outer = nullptr;
    bool ended = false;
  };
  // The running pass, known to the list for as long as it runs.
  struct TPassScope {
    explicit TPassScope(TMainLoopHandlerList& list)
        : list(list), pass{decltype(TPass::removed)(0, std::hash<std::string>(), list.equal_), list.pass_} {
      list.pass_ = &pass;
    }
    ~TPassScope() { list.pass_ = pass.outer; }
    TPassScope(const TPassScope&) = delete;
    TPassScope& operator=(const TPassScope&) = delete;
    TMainLoopHandlerList& list;
    TPass pass;
  };

  std::vector<std::string> names_;
  TPass* pass_ = nullptr;
  KeyEqual equal_;
};
