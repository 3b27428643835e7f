// Schema builds: effective version ranges, block layout, save lists.
#include "datastruct/typegrp.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "baselib/kpffile.h"
#include "baselib/log.h"
#include "baselib/xmlNames.h"
#include "datastruct/data.h"

namespace {

// The answer for undeclared fields: kind -1, project range 0 to 0.
const TFieldDescriptor& DefaultDescriptor() {
  // One descriptor built on first use and kept for the whole process, so the reference returned
  // for any unknown field never dangles: field id -1, link table -2, kind -1, project range 0 to
  // 0, offset -1.
  static const TFieldDescriptor descriptor;
  return descriptor;
}

// Save modes of fields and type groups: 0 projects only, 1 savegames only,
// 2 both.
bool ModeSavedIn(int mode, bool savegame) { return savegame ? (mode == 1 || mode == 2) : (mode == 0 || mode == 2); }

// Rounds up to the next multiple: offset 5 at alignment 4 gives (5 + 3) / 4 * 4 = 8; an alignment
// of 0 or 1 leaves the offset as it is.
int AlignUp(int offset, int alignment) { return alignment > 1 ? (offset + alignment - 1) / alignment * alignment : offset; }

}  // namespace

namespace FieldTable {
// Resets every entry to not valid, so Declares and GetTypeData reject each id until a group's
// AddField writes it again.
void Clear() { std::fill(std::begin(g_entries), std::end(g_entries), TFieldTableEntry{}); }
}  // namespace FieldTable

// The upper bound is exclusive: with min 3 and max 7, versions 3 to 6 pass and 7 fails.
bool VersionInRange(int version, int min, int max) { return version >= min && (max == -1 || version < max); }

TFieldDescriptor::TFieldDescriptor(int fieldId, int kind, int minVersion, int maxVersion)
    : fieldId_(fieldId), kind_(kind), minVersion_(minVersion), maxVersion_(maxVersion) {}

TFieldDescriptor::TFieldDescriptor(int fieldId, int kind, int mode, int minVersion, int maxVersion,
                                   int minSaveVersion, int maxSaveVersion)
    : fieldId_(fieldId),
      kind_(kind),
      minVersion_(minVersion),
      maxVersion_(maxVersion),
      minSaveVersion_(minSaveVersion),
      maxSaveVersion_(maxSaveVersion),
      mode_(mode) {}

TFieldDescriptor::TFieldDescriptor(int fieldId, int kind, int linkTable, int minVersion, int maxVersion)
    : fieldId_(fieldId), linkTable_(linkTable), kind_(kind), minVersion_(minVersion), maxVersion_(maxVersion) {}

bool TFieldDescriptor::IsSavedIn(bool savegame) const { return ModeSavedIn(mode_, savegame); }

TTypeGroup::TTypeGroup(int elementId, int tableId, int minVersion, int maxVersion)
    : TTypeGroup(elementId, tableId, 2, minVersion, maxVersion, -1, -1) {}

TTypeGroup::TTypeGroup(int elementId, int tableId, int mode, int minVersion, int maxVersion, int minSaveVersion,
                       int maxSaveVersion)
    : tableId_(tableId),
      mode_(mode),
      elementId_(elementId),
      minVersion_(minVersion),
      maxVersion_(maxVersion),
      minSaveVersion_(minSaveVersion),
      maxSaveVersion_(maxSaveVersion) {}

// Must run before the AddField calls of a build, because AddField tests each field against these
// two versions. Entries of the shared field table are left alone here.
void TTypeGroup::SetVersions(int storedVersion, int currentVersion) {
  fields_.clear();
  fieldCount_ = 0;
  saveList_.clear();
  storedVersion_ = storedVersion;
  currentVersion_ = currentVersion;
  blockSize_ = 0;
  obsoleteBlockSize_ = 0;
}

namespace {

// The versions that hold the field: a savegame field's those of savegames,
// and one of both kinds of file the smallest range holding both, so an
// upgrade can read what an older file of either kind holds.
std::pair<int, int> VersionRange(const TFieldDescriptor& field) {
  const int min = field.GetMinVersion(), max = field.GetMaxVersion();
  const int minSave = field.GetMinSaveVersion(), maxSave = field.GetMaxSaveVersion();
  // Mode 2 takes the hull of both ranges: project 2 to 5 and savegame 4 to 9 give 2 to 9, and -1
  // on either side of either range leaves that side unbounded.
  if (field.GetMode() == 1) return {minSave, maxSave};
  if (field.GetMode() != 2) return {min, max};
  return {(min == -1 || minSave == -1) ? -1 : std::min(min, minSave),
          (max == -1 || maxSave == -1) ? -1 : std::max(max, maxSave)};
}

}  // namespace

bool TFieldDescriptor::IsInVersion(int version) const {
  const auto [min, max] = VersionRange(*this);
  return VersionInRange(version, min, max);
}

void TTypeGroup::AddField(const TFieldDescriptor& descriptor) {
  const auto [min, max] = VersionRange(descriptor);
  // A field that neither version holds is dropped, and its field table entry is not written.
  if (!VersionInRange(storedVersion_, min, max) && !VersionInRange(currentVersion_, min, max)) return;

  int fieldId = descriptor.fieldId_;
  // The index is the field's position after the push_back below; ids outside the table get no
  // entry, so GetTypeData never finds them.
  if (fieldId >= 0 && fieldId < FieldTable::kSize)
    FieldTable::g_entries[fieldId] = {tableId_, static_cast<int32_t>(fields_.size()), 1};

  TFieldDescriptor field = descriptor;
  // Slots are aligned to their kind so texts and lists never sit at a
  // misaligned address; the order stays the declaration order.
  int size = GetValueSize(field.kind_);
  int alignment = GetValueAlignment(field.kind_);
  // The current version is past the field, so only the stored version can have let it through the
  // test above, which is why inStoredVersion is set to 1. Such values go in the second block. With
  // a field of size 1 placed first and then one of size 4 and alignment 4, offsets are 0 and 4,
  // and the block size becomes 8.
  if (max != -1 && currentVersion_ >= max) {
    field.obsolete_ = 1;
    field.inStoredVersion_ = 1;
    field.offset_ = AlignUp(obsoleteBlockSize_, alignment);
    obsoleteBlockSize_ = field.offset_ + size;
  } else {
    field.obsolete_ = 0;
    field.inStoredVersion_ = VersionInRange(storedVersion_, min, max) ? 1 : 0;
    field.offset_ = AlignUp(blockSize_, alignment);
    blockSize_ = field.offset_ + size;
  }
  fields_.push_back(field);
  fieldCount_ = static_cast<uint32_t>(fields_.size());
  // push_back may reallocate fields_, so BuildSaveList has to run after the last AddField.
  saveList_.clear();  // pointers into fields_ may have moved
}

const TFieldDescriptor& TTypeGroup::ReportInvalidField(int fieldId) const {
  LOG_WARN("Tried to access invalid field. Field %s (id: %d) does not exist in table %s (id: %d).",
           TXMLNames::GetXMLNameUtf8(fieldId), fieldId, TXMLNames::GetXMLNameUtf8(elementId_), elementId_);
  return DefaultDescriptor();
}

int TTypeGroup::GetType(int fieldId) const { return GetTypeData(fieldId).kind_; }

bool TTypeGroup::Declares(int fieldId) const {
  if (fieldId < 0 || fieldId >= FieldTable::kSize) return false;
  const TFieldTableEntry& entry = FieldTable::g_entries[fieldId];
  // The table is shared by all groups and outlives builds, so both the owning table id and the
  // field id at that index are checked.
  return entry.valid && entry.tableId == tableId_ && static_cast<size_t>(entry.index) < fields_.size() &&
         fields_[static_cast<size_t>(entry.index)].fieldId_ == fieldId;
}

int TTypeGroup::GetLinkTable(int fieldId) const {
  // Scans the fields rather than the field table, so it also finds fields whose ids have no table
  // entry.
  for (const TFieldDescriptor& field : fields_)
    if (field.fieldId_ == fieldId) return field.linkTable_;
  return -2;
}

bool TTypeGroup::IsSavedIn(bool savegame) const { return ModeSavedIn(mode_, savegame); }

bool TTypeGroup::IsSavedBy(const TKpfFile& file) const {
  bool savegame = file.IsSavegame();
  if (!IsSavedIn(savegame)) return false;
  // The file's kind picks which of the group's two version ranges applies.
  return savegame ? file.IsVersionInRange(minSaveVersion_, maxSaveVersion_)
                  : file.IsVersionInRange(minVersion_, maxVersion_);
}

bool TTypeGroup::Stores(const TFieldDescriptor& field, bool savegame, bool linksOnly, bool skipObsolete) const {
  if (!IsSavedIn(savegame)) return false;
  // With linksOnly, only fields of the link and links kinds pass.
  if (linksOnly && field.kind_ != eKindLink && field.kind_ != eKindLinks) return false;
  // A field that only the current version holds is not in stored files, so it is left out.
  if (!field.IsSavedIn(savegame) || !field.inStoredVersion_) return false;
  return !(skipObsolete && field.obsolete_);
}

std::vector<const TFieldDescriptor*> TTypeGroup::CollectSaveList(bool savegame, bool linksOnly,
                                                                 bool skipObsolete) const {
  std::vector<const TFieldDescriptor*> fields;
  for (const TFieldDescriptor& field : fields_)
    if (Stores(field, savegame, linksOnly, skipObsolete)) fields.push_back(&field);
  return fields;
}

void TTypeGroup::BuildSaveList(bool savegame, bool linksOnly, bool skipObsolete) {
  saveList_ = CollectSaveList(savegame, linksOnly, skipObsolete);
}

void TTypeGroup::RunInitCallback(TKestrovaneObject* object) const {
  // Without a callback this does nothing.
  if (initCallback_) initCallback_(object);
}

// Without a callback the check answers 0.
int TTypeGroup::RunCheckCallback(TKestrovaneObject* object) const { return checkCallback_ ? checkCallback_(object) : 0; }

bool TTypeGroup::GetDisplayName(TKestrovaneObject* object, std::string& text) const {
  if (!nameCallback_) return false;
  // Only here is the caller's text overwritten.
  text = nameCallback_(object);
  return true;
}
