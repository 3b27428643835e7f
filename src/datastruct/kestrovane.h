// TKestrovane: the in-memory project. It registers the tables of one project
// and their names, owns the game object and the two special objects (empty
// and any), keeps the back-link index and the bookkeeping that loading,
// copying and importing need. The game and clipboard projects derive from it
// and build the field schemas of a format version.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datastruct/backlinks.h"
#include "datastruct/linkedOrders.h"
#include "datastruct/objecthandle.h"

class TCheckedSavegameState;
class TFile;
class TGameFileValues;
class TLoadCheckpoint;
class TProgressEventHandler;
class TProjectFileWriter;
class TSavegameLinkRules;
class TSignalSlot;
class TTable;
class TTypeGroup;

// The table that a pre-load (load mode 0) reads ahead of the rest and the
// full load (mode 1) then reads past, in both stream forms.
inline constexpr int kLoadingsTableId = 21;
inline constexpr bool LoadModeSkipsTable(int mode, int tableId) {
  return (mode == 0 && tableId != kLoadingsTableId) || (mode == 1 && tableId == kLoadingsTableId);
}

struct TParentRecord {
  TObjectId parent;
  TObjectId child;
  int32_t field = -1;  // low 16 bits: the child's parent field
};

struct TDuplicatePair {
  TObjectId oldId;
  TObjectId newId;
};

struct TTableNames {
  std::string kesName;
  std::string singularName;
  std::string pluralName;
};

class TKestrovane {
 public:
  TKestrovane(TTypeGroup* gameTypeGroup, int formatVersion);
  virtual ~TKestrovane();
  TKestrovane(const TKestrovane&) = delete;
  TKestrovane& operator=(const TKestrovane&) = delete;

  // Builds the type groups of every table for that format version.
  virtual bool BuildSchemas(int version) = 0;
  // An XML save is given up when this answers false.
  virtual bool ValidateBeforeSave(bool /*interactive*/) { return true; }
  // What the savegame writer writes in the link fields of savegame state,
  // which a state read must keep to (savegameLinkJudge.h); none by default.
  virtual const TSavegameLinkRules& GetSavegameLinkRules() const;
  // A new project of this one's kind, with its tables and a new game
  // object: what an XML savegame state is walked into to check it
  // (checkedSavegameState.h). Null by default: such a project reads no XML
  // savegame.
  virtual std::unique_ptr<TKestrovane> CreateEmptyProject() const { return nullptr; }

  void ReserveTables(int count);
  bool AddTable(int xmlNameId, int tableId, const std::string& kesName, const std::string& singularName,
                const std::string& pluralName, TTypeGroup* typeGroup, int activeField);

  // -1 is the game object's pseudo-table, -2 not found.
  int GetTableIdentifierByDescription(int xmlNameId, bool log) const;
  int GetTableIdentifierByPluralName(const std::string& name, bool log) const;
  int GetTableIdentifierBySingularName(const std::string& name, bool log) const;
  int GetTableIdentifierByKesName(const std::string& name, bool log) const;
  const std::string& GetTableNamePlural(int tableId, bool log) const;
  const std::string& GetTableNameSingular(int tableId, bool log) const;
  const std::string& GetKesTableName(int tableId, bool log) const;
  TTypeGroup* GetTypeGroup(int tableId, int* xmlNameId) const;
  bool GetTable(int tableId, TTable** out) const;
  const std::vector<TTable*>& GetTablesInOrder() const { return tablesInOrder_; }

  TObjectHandle GetGameObject() const { return TObjectHandle(gameObject_); }
  TObjectHandle GetEmptyObject() const { return TObjectHandle(emptyObject_.get()); }
  TObjectHandle GetAnyObject() const { return TObjectHandle(anyObject_.get()); }
  TKestrovaneObject* GetAnyObjectPtr() const { return anyObject_.get(); }
  TKestrovaneObject* GetGameObjectPtr() const { return gameObject_; }
  TTypeGroup* GetGameTypeGroup() const { return gameTypeGroup_; }

  TKestrovaneObject* GetObjectByRef(const TObjectId& id) const;
  bool GetObject(const TObjectId& id, TObjectHandle* out, bool log) const;
  bool FindObjectByName(const std::string& name, int tableId, TObjectHandle* out) const;
  bool GetTableObjects(int tableId, TObjectList* out, bool byOrder) const;
  int GetObjectCount(int tableId) const;
  TObjectHandle GetActiveObject(int tableId, const TObjectId& target) const;
  TObjectHandle CreateActiveObject(int tableId, const TObjectHandle& target);
  TObjectHandle CreateObject(int tableId, const TObjectHandle& parent, int parentField);
  TObjectHandle CopyObject(const TObjectHandle& source, const TObjectHandle& parent, int parentField);
  bool MoveObject(const TObjectHandle& object, int kind);

  bool DetachObject(TKestrovaneObject* object);
  bool DetachOwnedChildren(TKestrovaneObject* object);
  // The object the holder's field owns through the link; null when the
  // link holds none, or its object's parent is another holder or field.
  TKestrovaneObject* OwnedChild(const TKestrovaneObject& holder, int fieldId, const TLink& link) const;
  bool DeleteObject(TObjectHandle& object);
  // A batch of duplicates: RecordObjectCounts begins it, DuplicateObject
  // makes each copy and notes it with its source, RemapDuplicateLinks
  // points the copies' parents and links at the batch's copies and ends
  // it. A batch begins clean: one cut short (memory ran out) leaves its
  // copies in their tables, and nothing of it to the next.
  TKestrovaneObject* DuplicateObject(TKestrovaneObject* source, const TObjectId& parentId, int parentField);
  TObjectHandle ImportObject(const TObjectHandle& source, bool linkToParent);
  void RemapDuplicateLinks();
  TObjectId LookupDuplicateId(const TObjectId& oldId) const;
  void RecordObjectCounts();

  void GetReferrers(const TObjectId& target, std::vector<TBackLink>* out) const { backLinks_.GetReferrers(target, out); }
  void AddBackLink(const TObjectId& source, const TObjectId& target, int field, bool sorted);
  bool RemoveBackLink(const TObjectId& source, const TObjectId& target, int field);
  // Room in the index for the records of `count` links about to be made:
  // a link that memory refuses its record is then not made either.
  void MakeRoomForBackLinks(size_t count);
  // Every record of the links the source holds, in one pass; allocates
  // nothing.
  void RemoveBackLinksFrom(const TObjectId& source) noexcept;
  void AddParentRecord(const TObjectId& parent, const TObjectId& child, int field);
  // For stream readers: a link read into `holder` leaves a parent record
  // (owned child) or an unsorted back-link record (ordinary link); a link
  // about to be overwritten by a savegame value, or let go of otherwise,
  // gives up its back link, or its child the parent it held it by (when
  // that child's parent is the holder and the link's field). It deletes
  // nothing. Inside a load's budget (loadBudget.h) each record takes
  // kReadLinkLoadCost of it before it is kept, and one past it throws
  // TLoadOverBudget; a savegame's check counts the same for each link of
  // the state before the load begins (savegameLinkCheck.h).
  void RecordReadLink(const TObjectId& holder, const TLink& link);
  // What the record of one link read takes of a load's budget: its place in
  // a list that may stand twice as long as it is while it grows.
  static constexpr uint64_t kReadLinkLoadCost = 2 * std::max(sizeof(TParentRecord), sizeof(TBackLink));
  void ForgetReadLink(const TObjectId& holder, const TLink& link);
  void SetupParents();
  // The parent records a stream read left for SetupParents.
  size_t GetPendingParentRecordCount() const { return parentRecords_.size(); }
  // The parent links that the project's own data held, once its game was
  // loaded, in fields of savegame state where the game makes none
  // (savegameLinkFixUps.h). They stay the project's own for the session, held
  // still or let go of: every savegame of the game may bring them back.
  void NoteOwnParentLinks(std::vector<TParentRecord> links) { ownParentLinks_ = std::move(links); }
  bool HadOwnParentLink(const TObjectId& parent, const TObjectId& child, int field) const;
  // Before a stream read: what is in the index now is its sorted prefix.
  void BeginUnsortedBackLinks() { backLinks_.MarkSortedPrefix(); }
  void SortLinks() { backLinks_.SortAll(); }
  const TBackLinkIndex& GetBackLinks() const { return backLinks_; }

  // The largest order among the objects that the holder's links find, -1
  // for none (linkedOrders.h).
  int GetLargestLinkedOrder(const TObjectId& holder, int fieldId, const std::vector<TLink>& links) {
    return linkedOrders_.Largest(*this, holder, fieldId, links);
  }
  // Called by whatever may change such an answer other than by adding
  // links at the end of a list: removing or replacing links, writing an
  // order or an id, taking an object out of its table, reading a stream.
  void ForgetLinkedOrders() { linkedOrders_.Forget(); }

  bool CreateGameObject();
  void Clear();
  void ClearTable(int tableId);
  void AllocateObsoleteBlocks();
  void FreeObsoleteValues();

  // Load and save (kestrovane_load.cpp, kestrovane_save.cpp, kbinWriter.cpp,
  // kbinReader.cpp). Modes: 0 pre-load, 1 full load after it, 2 one pass.
  // `file` is a path or a container entry name.
  bool Load(const std::filesystem::path& file, const std::string& password, bool savegame, int mode,
            int* storedVersion, TSignalSlot* receiver, TProgressEventHandler* handler);
  // A savegame's state, read and checked before (checkedSavegameState.h),
  // judged against this project, loaded into its objects and brought up to
  // date (UpdateSavegameVersion, with the schemas of the state's version,
  // storedVersion); the project's own schemas afterwards. False (logged)
  // when the judge refuses it, the memory its objects take is not there,
  // or the load fails at any later point (its reader, its budget, memory,
  // the version steps): whatever the way out, the project is then as it
  // was before the call (TLoadCheckpoint), values, links, objects, index
  // and all, and storedVersion is the project's own.
  //
  // A load depends on the game file and the state alone, whatever the run
  // did before it: the judge takes no object the run made for one the
  // state names (TSavegameLinkCheck), and the load deletes them before the
  // state's values come in, so no id of the state finds one; the fields an
  // older state's version did not hold take the game file's values.
  bool LoadSavegameState(const TCheckedSavegameState& state, int* storedVersion);
  // The savegame steps of a state older than the project's format, run by
  // LoadSavegameState with the schemas of the state's version; false
  // refuses the load. None by default.
  virtual bool UpdateSavegameVersion(int /*storedVersion*/) { return true; }
  // XML, or KBIN for the extension "kpx".
  bool Save(const std::filesystem::path& target, TProgressEventHandler* handler);
  bool SaveToProjectWriter(TProjectFileWriter& writer, TProgressEventHandler* handler);
  // Savegame state as an uncompressed KBIN stream in the writer's memory.
  bool SaveToWriter(TProjectFileWriter& writer);
  std::string SaveToXmlString();
  bool WriteBinaryProject(const std::filesystem::path& target, TProgressEventHandler* handler, bool savegame,
                          TFile* targetFile);

  void SetModified(bool modified) { modified_ = modified; }
  bool IsModified() const { return modified_; }
  bool IsClearing() const { return clearing_; }
  // The game file to play is loaded: what the project's tables get from
  // now on the running game made (TKestrovaneObject::IsMadeInPlay), and
  // their id counters and the values an older savegame lacks are the game
  // file's (TTable::KeepGameFileIds, TGameFileValues). The project's next
  // load ends it.
  void BeginPlay();
  bool IsPlaying() const { return playing_; }
  void SetProjectType(int type) { projectType_ = type; }
  int GetProjectType() const { return projectType_; }
  void SetRevision(int revision) { revision_ = revision; }
  int GetRevision() const { return revision_; }
  int GetFormatVersion() const { return formatVersion_; }
  int GetInstanceNumber() const { return instanceNumber_; }
  const std::filesystem::path& GetProjectFile() const { return projectFile_; }
  const std::filesystem::path& GetLastFile() const { return lastFile_; }

  // Process-wide: new data groups start without names and no back-link
  // index is kept. The player sets it once at start-up.
  static void SetNoNamesFlag(bool flag);
  static bool GetNoNamesFlag();
  // At shutdown: empties the XML name registry and the field table.
  static void FreeFieldTable();

 protected:
  // Clipboard text read into this project in one pass, with the walk of a
  // stream around it: text refused part way leaves no parent record
  // pending and the index sorted, as a file's refused load does.
  bool ReadClipboardText(const std::string& text);

  std::filesystem::path projectFile_;
  std::filesystem::path lastFile_;

 private:
  // What a savegame's load may change it keeps, and puts back.
  friend class TLoadCheckpoint;
  TTable* TableOrNull(int tableId) const;
  // What surrounds a stream's walk into the objects: the back-link and
  // linked-order bookkeeping, the timing lines, and after anything but a
  // pre-load the parents and sorted links. On every way out that is no
  // success (false, or an exception through it) the index is sorted and no
  // parent record is left pending. `name` names the file in the failure
  // line, as a log line may quote it (baselib/logText.h).
  template <typename TWalk>
  bool WalkStream(int mode, const std::string& name, TWalk walk);
  // The project's own schemas again after those of another version were
  // built: the obsolete values first, while those schemas describe them.
  void ReturnToOwnSchemas();
  // Load's work, inside the border where a load that runs out of memory is
  // refused.
  bool LoadStream(const std::filesystem::path& file, const std::string& password, bool savegame, int mode,
                  int* storedVersion, TSignalSlot* receiver, TProgressEventHandler* handler);
  // path: the source objects being copied above this one.
  TKestrovaneObject* CopyTree(TKestrovaneObject* source, TKestrovaneObject* parent, int parentField, bool top,
                              std::vector<TObjectId>& path);
  int LookupName(const std::unordered_map<std::string, int>& map, const std::string& name,
                 const std::string& gameName, const char* message, bool log) const;
  const std::string& NameOf(int tableId, bool log, const std::string TTableNames::*member,
                            const std::string& gameName) const;

  int instanceNumber_;
  int formatVersion_;
  int projectType_ = -1;
  int revision_ = -1;
  std::vector<TParentRecord> parentRecords_;
  std::vector<TParentRecord> ownParentLinks_;
  TBackLinkIndex backLinks_;
  TLinkedOrders linkedOrders_;
  std::vector<TDuplicatePair> duplicatePairs_;
  bool modified_ = false;
  bool clearing_ = false;
  bool playing_ = false;
  std::unique_ptr<TGameFileValues> gameFileValues_;
  std::vector<TTable*> tablesById_;
  std::vector<TTable*> tablesInOrder_;
  TKestrovaneObject* gameObject_ = nullptr;
  TTypeGroup* gameTypeGroup_;
  // The project's reference to a special object, which handles may hold
  // past the project.
  struct TSpecialObjectRelease {
    void operator()(TKestrovaneObject* object) const noexcept { object->Delete(true, false); }
  };
  std::unique_ptr<TKestrovaneObject, TSpecialObjectRelease> emptyObject_;
  std::unique_ptr<TKestrovaneObject, TSpecialObjectRelease> anyObject_;
  std::unordered_map<std::string, int> kesNames_;
  std::unordered_map<std::string, int> singularNames_;
  std::unordered_map<std::string, int> pluralNames_;
  std::vector<std::unique_ptr<TTableNames>> tableNames_;
};
