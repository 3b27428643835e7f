// Field schemas: which fields one kind of data object has, of which kind,
// for which file versions, and where each value sits in the object's two
// value blocks. Field ids are global; the process-wide field table maps each
// id to the group that declares it, so every access by id is an index, not a
// search or a hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TKestrovaneObject;
class TKpfFile;

// One declared field. The three constructors are the forms schema builders use.
class TFieldDescriptor {
 public:
  TFieldDescriptor() = default;
  // Project file only, no link table.
  TFieldDescriptor(int fieldId, int kind, int minVersion, int maxVersion);
  // Any storage mode with both version ranges.
  TFieldDescriptor(int fieldId, int kind, int mode, int minVersion, int maxVersion, int minSaveVersion,
                   int maxSaveVersion);
  // Project file only, a link or links field pointing into linkTable.
  TFieldDescriptor(int fieldId, int kind, int linkTable, int minVersion, int maxVersion);

  int GetFieldId() const { return fieldId_; }
  int GetLinkTable() const { return linkTable_; }
  int GetKind() const { return kind_; }
  int GetMinVersion() const { return minVersion_; }
  int GetMaxVersion() const { return maxVersion_; }
  int GetMinSaveVersion() const { return minSaveVersion_; }
  int GetMaxSaveVersion() const { return maxSaveVersion_; }
  int GetMode() const { return mode_; }
  int GetOffset() const { return offset_; }
  bool IsObsolete() const { return obsolete_ != 0; }
  bool IsInStoredVersion() const { return inStoredVersion_ != 0; }
  // Whether a file of that kind carries the field: savegames take modes 1 and
  // 2, project files modes 0 and 2.
  bool IsSavedIn(bool savegame) const;
  // Whether a file of that version holds the field, of the kinds its mode
  // names.
  bool IsInVersion(int version) const;

 private:
  friend class TTypeGroup;
  int32_t fieldId_ = -1;
  int32_t linkTable_ = -2;
  int32_t kind_ = -1;
  int32_t minVersion_ = 0;
  int32_t maxVersion_ = 0;
  int32_t minSaveVersion_ = -1;
  int32_t maxSaveVersion_ = -1;
  int32_t mode_ = 0;
  int32_t offset_ = -1;
  uint8_t obsolete_ = 0;
  uint8_t inStoredVersion_ = 0;
};

// True when version lies in [min, max), -1 meaning unbounded on that side.
bool VersionInRange(int version, int min, int max);

// The process-wide map from field id to declaring group.
struct TFieldTableEntry {
  int32_t tableId = 0;
  int32_t index = 0;
  uint8_t valid = 0;
};

namespace FieldTable {
// Field ids 0 .. kSize - 1 exist.
constexpr int kSize = 779;
// The process-wide table, shared by every type group; an inline variable so
// each field access indexes it directly.
inline TFieldTableEntry g_entries[kSize];
// Clears every entry; the project class does it before each schema build.
void Clear();
inline TFieldTableEntry* Entries() { return g_entries; }
}  // namespace FieldTable

class TTypeGroup {
 public:
  using TInitCallback = void (*)(TKestrovaneObject* object);
  using TCheckCallback = int (*)(TKestrovaneObject* object);
  using TNameCallback = std::string (*)(TKestrovaneObject* object);

  // Mode 2 with an unbounded savegame range.
  TTypeGroup(int elementId, int tableId, int minVersion, int maxVersion);
  TTypeGroup(int elementId, int tableId, int mode, int minVersion, int maxVersion, int minSaveVersion,
             int maxSaveVersion);
  TTypeGroup(const TTypeGroup&) = delete;
  TTypeGroup& operator=(const TTypeGroup&) = delete;

  // Starts a build: drops every field and both block sizes.
  void SetVersions(int storedVersion, int currentVersion);
  void AddField(const TFieldDescriptor& descriptor);
  void SetInitCallback(TInitCallback callback) { initCallback_ = callback; }
  void SetCheckCallback(TCheckCallback callback) { checkCallback_ = callback; }
  void SetNameCallback(TNameCallback callback) { nameCallback_ = callback; }

  // Kind of a declared field, -1 (logged) otherwise.
  int GetType(int fieldId) const;
  // Descriptor of a declared field; otherwise (logged) a shared descriptor
  // of kind -1.
  const TFieldDescriptor& GetTypeData(int fieldId) const {
    if (static_cast<unsigned>(fieldId) < static_cast<unsigned>(FieldTable::kSize)) {
      const TFieldTableEntry& entry = FieldTable::Entries()[fieldId];
      if (entry.valid && entry.tableId == tableId_ && static_cast<uint32_t>(entry.index) < fieldCount_) {
        const TFieldDescriptor& field = fields_.data()[entry.index];
        if (field.fieldId_ == fieldId) return field;
      }
    }
    return ReportInvalidField(fieldId);
  }
  // Whether this group declares the field, without a log line.
  bool Declares(int fieldId) const;
  // Linear search; -2 when absent, silently.
  int GetLinkTable(int fieldId) const;

  const std::vector<TFieldDescriptor>& GetFields() const { return fields_; }
  const std::vector<const TFieldDescriptor*>& GetSaveList() const { return saveList_; }
  int GetMode() const { return mode_; }
  int GetBlockSize() const { return blockSize_; }
  int GetObsoleteBlockSize() const { return obsoleteBlockSize_; }
  int GetElementId() const { return elementId_; }
  int GetTableId() const { return tableId_; }
  int GetStoredVersion() const { return storedVersion_; }
  int GetCurrentVersion() const { return currentVersion_; }

  bool IsSavedIn(bool savegame) const;
  // Whether a writer of that file's kind and version writes this table at
  // all.
  bool IsSavedBy(const TKpfFile& file) const;
  // Whether a file of that kind stores the field: whether the save list of
  // these settings would hold it, asked without building one.
  bool Stores(const TFieldDescriptor& field, bool savegame, bool linksOnly, bool skipObsolete) const;
  // The fields a file of that kind stores, in the order their values
  // follow; BuildSaveList keeps them as the save list.
  std::vector<const TFieldDescriptor*> CollectSaveList(bool savegame, bool linksOnly, bool skipObsolete) const;
  void BuildSaveList(bool savegame, bool linksOnly, bool skipObsolete);

  void RunInitCallback(TKestrovaneObject* object) const;
  int RunCheckCallback(TKestrovaneObject* object) const;
  // False (text untouched) without a name callback.
  bool GetDisplayName(TKestrovaneObject* object, std::string& text) const;

 private:
  const TFieldDescriptor& ReportInvalidField(int fieldId) const;

  std::vector<TFieldDescriptor> fields_;
  // fields_.size(), kept beside it so a lookup compares without dividing.
  uint32_t fieldCount_ = 0;
  std::vector<const TFieldDescriptor*> saveList_;
  int32_t blockSize_ = 0;
  int32_t obsoleteBlockSize_ = 0;
  int32_t storedVersion_ = 0;
  int32_t currentVersion_ = 0;
  int32_t tableId_;
  int32_t mode_;
  int32_t elementId_;
  int32_t minVersion_, maxVersion_;
  int32_t minSaveVersion_, maxSaveVersion_;
  TInitCallback initCallback_ = nullptr;
  TCheckCallback checkCallback_ = nullptr;
  TNameCallback nameCallback_ = nullptr;
};
