// TTable: all data objects of one table of a project, sorted by id. It hands
// out ids, creates objects (children, given ids, active copies, duplicates),
// finds them by id and by name, orders siblings and keeps the bookkeeping of
// a batch of imported objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/utf8string.h"
#include "datastruct/valuetypes.h"

class TKestrovane;
class TKestrovaneObject;
class TObjectHandle;
class TTypeGroup;
class TProjectFileWriter;
using TObjectList = std::vector<TObjectHandle>;

class TTable {
 public:
  TTable(TKestrovane* project, int xmlId, int tableId, const std::string& kesName, TTypeGroup* typeGroup,
         int activeField);
  ~TTable();
  TTable(const TTable&) = delete;
  TTable& operator=(const TTable&) = delete;

  // Null (logged) when every id of the table is held.
  TKestrovaneObject* NewObject(TKestrovaneObject* parent, int parentField, bool runInitCallback);
  // Null when the id exists.
  TKestrovaneObject* CreateObjectWithId(int id, int order);
  // For stream readers: id -1 until the reader sets its identity; the
  // readers deliver objects in ascending id order.
  TKestrovaneObject* CreateEmptyObject();
  // Null (logged) when every id of the table is held.
  TKestrovaneObject* CreateActiveObject(const TObjectId& projectObject);
  TKestrovaneObject* DuplicateObject(TKestrovaneObject* source, const TObjectId& newParentId, int parentField);

  TKestrovaneObject* FindObject(int id) const;
  bool GetObject(int id, TObjectHandle* out, bool quiet) const;
  bool FindObjectByName(const std::string& name, TObjectHandle* out);
  TKestrovaneObject* GetActiveObject(const TObjectId& projectObject) const;
  bool GetObjects(TObjectList* list, bool byOrder) const;
  int GetObjectCount() const { return static_cast<int>(objects_.size()); }
  int GetTableId() const { return tableId_; }
  int GetXmlId() const { return xmlId_; }
  const std::string& GetKesName() const { return kesName_; }
  TTypeGroup* GetTypeGroup() const { return typeGroup_; }
  bool IsSavegameOnly() const;
  int GetActiveField() const { return activeField_; }
  int GetNextId() const { return nextId_; }
  int GetVersionedId() const { return versionedId_; }
  const std::vector<TKestrovaneObject*>& GetObjectPointers() const { return objects_; }

  bool RemoveObject(TKestrovaneObject* object);
  // RemoveObject that keeps the table's reference for the caller, who owns
  // it from then on.
  bool TakeOut(TKestrovaneObject* object);
  void Clear();
  void ClearIfSavegameOnly();

  // What a load may change of the table: its objects (each holding the
  // table's reference) and its id counters.
  struct TContents {
    std::vector<TKestrovaneObject*> objects;
    int32_t nextId = 0;
    int32_t versionedId = -1;
  };
  TContents CopyContents() const { return {objects_, nextId_, versionedId_}; }
  // Every object out, as Clear leaves the table, their references the
  // caller's; what the table held is answered.
  TContents TakeContents();
  // Puts the contents in place of what the table holds, whose objects (and
  // their references) are answered; allocates nothing. The name index is
  // built again when it is next asked.
  std::vector<TKestrovaneObject*> PutBackContents(TContents&& contents);
  void RaiseNextId(int id);
  // The id counter as the game file left it, kept as the game begins to
  // play; a savegame's load takes it back once what the run made is set
  // aside, so the ids made after the load do not tell what the run made
  // before it. Nothing is kept for a table whose game does not play.
  void KeepGameFileIds() { gameFileNextId_ = nextId_; }
  void ReturnToGameFileIds();
  void SetVersionedId(int value) { versionedId_ = value; }
  void AllocateObsoleteBlocks();
  void FreeObsoleteValues();

  bool MoveToPrevious(TKestrovaneObject* object);
  bool MoveToNext(TKestrovaneObject* object);
  bool MoveToFirst(TKestrovaneObject* object);
  bool MoveToLast(TKestrovaneObject* object);

  bool FindNamePosition(const TUtf8String& name, int id, int* position) const;
  void ReindexName(TKestrovaneObject* object, int position);

  // Begins a batch of duplicates, which RemapDuplicateLinks ends.
  void RecordObjectCount();
  void RemapDuplicateLinks();

  // The table element; nothing when the schema does not match the writer.
  bool Save(TProjectFileWriter* writer);

 private:
  // Frees a new object that no table holds: what fails between its making
  // and its place in the table (memory, a copy of values) leaves nothing of
  // it, the records of the links its values were given included.
  struct TUnplacedObjectFree {
    void operator()(TKestrovaneObject* object) const noexcept;
  };
  using TUnplacedObject = std::unique_ptr<TKestrovaneObject, TUnplacedObjectFree>;

  // A stream reader's object, id still unset, goes last.
  TKestrovaneObject* AppendNew(TUnplacedObject object);
  // A new object goes where its id belongs.
  TKestrovaneObject* InsertNew(TUnplacedObject object);
  // Room for one more object in the table and, while the name index is
  // built, among its pending names: the placing that follows allocates
  // nothing, so an object is in both or in neither.
  void MakeRoomForOne();
  // A new object of the table; one made while the project's game plays is
  // the run's (TKestrovaneObject::IsMadeInPlay).
  TUnplacedObject Make(int id, int order) const;
  // The id of an object made now, stored as the counter's; -1 (logged)
  // when every id is held.
  int32_t TakeNewId();
  // The counter passes an id that an object was given or read with.
  void CountId(int32_t id);
  void MergePendingNames();
  // Empties the name index, which is built again when it is next asked.
  void ForgetNames();
  // Siblings of the object sorted by order, and its index among them; false
  // when it has no parent.
  bool Siblings(TKestrovaneObject* object, TObjectList& siblings, size_t& index) const;
  // Points a copy of the batch at its parent, or at its parent's copy, and
  // its links at the batch's copies.
  void RemapDuplicate(TKestrovaneObject* copy);

  int32_t tableId_;
  int32_t xmlId_;
  std::string kesName_;
  TTypeGroup* typeGroup_;
  std::vector<TKestrovaneObject*> objects_;
  std::vector<TKestrovaneObject*> nameIndex_;
  std::vector<TKestrovaneObject*> pendingNames_;
  bool nameIndexBuilt_ = false;
  int32_t activeField_;
  int32_t versionedId_ = -1;
  // The open batch of duplicates: the largest id the table held when it
  // began (-1 for none), past which the counter's ids put its copies; and
  // the ids of its copies below that, which only a table whose counter
  // reached the top hands out.
  bool batchOpen_ = false;
  int32_t batchLargestId_ = -1;
  std::vector<int32_t> batchCopiesAmongHeld_;
  int32_t nextId_ = 0;
  int32_t gameFileNextId_ = -1;
  TKestrovane* owner_;
};
