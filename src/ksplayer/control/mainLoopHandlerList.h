// The script functions the game control calls at the end of every frame
// ("mainLoop" handlers), in the order they were registered, each name once.
// A frame's pass calls the handlers registered when it began and not
// removed since: a handler registered during the pass starts with the next
// frame, one removed before its turn is not called, and one removed and
// registered again keeps its turn. The pass costs one step per handler
// however long the list: it walks its own copy, and the names removed
// while it runs are kept aside in a hashed set instead of the live list
// being searched at every turn.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "ksplayer/scripting/handlerListLimit.h"

class TMainLoopHandlerList {
 public:
  enum class TAdded { eAdded, eKnown, eFull };

  TMainLoopHandlerList() = default;
  TMainLoopHandlerList(const TMainLoopHandlerList&) = delete;
  TMainLoopHandlerList& operator=(const TMainLoopHandlerList&) = delete;

  // Registers the name at the end; a name registered already or a list of
  // kHandlerListLimit names stays as it was.
  TAdded Add(const std::string& name);

  // False when the name is not registered.
  bool Remove(const std::string& name);

  // A restored list in place of this one: distinct names, at most
  // kHandlerListLimit of them (the restore sees to both). A pass that is
  // running ends: its handlers belonged to the list replaced.
  void Assign(std::vector<std::string> names);

  const std::vector<std::string>& Names() const { return names_; }

  // Calls call(name) for each handler of this pass, as said above. A
  // handler may start a pass of its own inside this one.
  void RunPass(const std::function<void(const std::string& name)>& call);

 private:
  struct TPass {
    // Removed since the pass began and not registered again.
    std::unordered_set<std::string> removed;
    TPass* outer = nullptr;
    bool ended = false;
  };
  struct TPassScope;

  std::vector<std::string> names_;
  // The innermost running pass, known to the list for as long as it runs.
  TPass* pass_ = nullptr;
};
