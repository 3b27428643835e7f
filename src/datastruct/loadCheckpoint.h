// TLoadCheckpoint: the running game as it was when a savegame's load began,
// kept so that a load refused at any point leaves the game as it was. A
// load is refused at whatever point it fails (its walk's reader, its
// budget, memory, the version steps after it): the checkpoint lives for the
// whole load, and every way out of it but Commit puts the game back.
//
// What it keeps is what a savegame's load can change, and nothing the load
// leaves alone:
// - each table's objects and id counters (the load makes objects, and sets
//   aside those it replaces, SetAsideReplacedObjects);
// - in the objects that stay, the values of the fields a savegame sets
//   (savegameFields.h, the readers' own rule) and of the fields a savegame
//   link rule names (the fix-ups' rule; IsSavegameStateField, both), and
//   every object's parent facts (the parents a load sets up and lets go
//   of). A load writes no other value: it never names, orders or
//   renumbers an object it keeps, and deletes none; the objects it
//   replaces leave their tables untouched, so they come back as they were;
// - the back-link index, the modified flag, the header values and the
//   game object's name and stamp (which the readers set); the
//   linked-order cache is forgotten.
// The parent records a game file's pre-load left pending for its full load
// are taken out of the project for the load, and given back whatever ends
// it, committed or not.
// An older state's schemas are the project's own again before the values
// go back.
//
// The way back allocates nothing but a rebuild of the schemas after an
// older state's walk: values are swapped back from what was kept, and
// tables and index take back the vectors kept. Where even that fails, the
// program cannot go on (a fatal line, worded when the checkpoint was made
// and written without memory): it never plays on a half-loaded game.
//
// Keeping costs a copy of the kept values (about what the savegame of the
// running game holds), a pointer per object and a copy of the index.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "baselib/utf8string.h"
#include "datastruct/backlinks.h"
#include "datastruct/table.h"

class TKestrovane;
class TKestrovaneObject;
class TKeptValues;
struct TParentRecord;

class TLoadCheckpoint {
 public:
  // Keeps the project as it is; throws std::bad_alloc (the project
  // unchanged) when the copy cannot be had.
  explicit TLoadCheckpoint(TKestrovane& project);
  // Puts the project back as it was, unless the load was committed.
  ~TLoadCheckpoint();
  TLoadCheckpoint(const TLoadCheckpoint&) = delete;
  TLoadCheckpoint& operator=(const TLoadCheckpoint&) = delete;

  // What the load replaces leaves the project, kept aside: the objects of
  // the savegame-only tables, which the state makes anew, and those the
  // running game made, whose ids mean nothing to a state of another run,
  // so that no id the state holds finds one. Each leaves its table and the
  // back-link index and is otherwise untouched. What stays (the game
  // file's objects, those one made in play owned among them) lets go of
  // every link to one and of the parent one was (changes kept first).
  // Each table's id counter goes back to the game file's
  // (TTable::ReturnToGameFileIds).
  void SetAsideReplacedObjects();
  // The load is taken: what it replaced is freed, and the checkpoint keeps
  // nothing any more.
  void Commit();

 private:
  struct TKeptTable {
    TTable* table;
    TTable::TContents contents;
  };
  struct TKeptParent {
    TKestrovaneObject* object;
    TObjectId parentId;
    int parentField;
  };

  bool WasKept(const TKestrovaneObject* object) const;
  void Restore() noexcept;

  TKestrovane& project_;
  bool committed_ = false;
  // Every object of the project (and the game object) holds a reference of
  // the checkpoint's, so each is there to be put back.
  std::vector<TKestrovaneObject*> held_;  // sorted by address
  std::vector<TKeptTable> tables_;
  std::vector<TKeptParent> parents_;
  std::unique_ptr<TKeptValues> values_;
  std::vector<TBackLink> backLinks_;
  int backLinksSorted_;
  // Taken from the project while the load runs, and given back whatever
  // ends it.
  std::vector<TParentRecord> parentRecords_;
  bool modified_;
  int projectType_;
  int revision_;
  TUtf8String gameName_;
  int gameOrder_ = 1;
  int gameRevision_ = -1;
  // The fatal line of a way back that fails, worded while there is memory:
  // where the way back fails, there is none.
  std::string wayBackFailed_;
  // Out of their tables while the load runs; each holds its table's
  // reference.
  std::vector<TKestrovaneObject*> setAside_;
};
