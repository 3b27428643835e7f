// Test projects for the version update: a game whose schemas are built for
// an older stored version, as a reader leaves them before the update, with
// objects made the way a reader makes them.
#pragma once

#include <memory>

#include "datastruct/objecthandle.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

// Owns one such game for a test; the schemas go back to the current format
// when it ends.
class TUpdateTestProject {
 public:
  explicit TUpdateTestProject(int storedVersion);
  ~TUpdateTestProject();
  TUpdateTestProject(const TUpdateTestProject&) = delete;
  TUpdateTestProject& operator=(const TUpdateTestProject&) = delete;

  TKestrovaneGame& Game() { return *game_; }
  TObjectHandle Settings() { return game_->GetGameObject(); }
  // A new object of the table in the parent's field, as a reader makes it:
  // without the table's new-object defaults.
  TObjectHandle Create(int tableId, const TObjectHandle& parent, int field);
  // A new object of the table under the game object's field.
  TObjectHandle CreateInGame(int tableId, int field) { return Create(tableId, Settings(), field); }
  // An action part with that command and arguments, in a new action of the
  // game's actions.
  TObjectHandle CreateActionPart(int command, int i = 0, int a = 0, int a2 = 0);

 private:
  std::unique_ptr<TKestrovaneGame> game_;
};
