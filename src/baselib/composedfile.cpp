// Container reading and writing.
#include "baselib/composedfile.h"

#include <cstring>
#include <system_error>

#include "baselib/byteorder.h"
#include "baselib/composedfileManager.h"
#include "baselib/entrydecoder.h"
#include "baselib/entryencoder.h"
#include "baselib/file.h"
#include "baselib/log.h"
#include "baselib/memfile.h"
#include "baselib/membuf.h"
#include "baselib/scramblekey.h"
#include "platform/exclusivefile.h"

namespace {

// The markers are scrambled along with the records, so a wrong password shows up as a failed
// marker comparison in InitEntries.
constexpr char kDirectoryStart[3] = {'H', 'D', 'R'};
constexpr char kDirectoryEnd[3] = {'E', 'N', 'D'};
// The listing frames each container's entries between two 80-dash rules.
const std::string kListingRule(80, '-');

}  // namespace

// ---- reading ---------------------------------------------------------------

bool TComposedFile::Open(const std::filesystem::path& path, const std::string& password, int number) {
  path_ = path;
  password_ = password;
  // A number of 0 or more switches to the numbered file of a set, and path_ is then the file every
  // later read opens. number_ is left alone, since it belongs to writing.
  if (number >= 0) path_ = NumberedContainerPath(path.string(), number);
  return InitEntries();
}

bool TComposedFile::FailInit(const char* what) {
  LOG_ERR("Failed to initialize the composed file '%s'.%s", path_.c_str(), what);
  // A failed open leaves no entries, so GetEntry answers null for every index.
  entries_.clear();
  return false;
}

bool TComposedFile::InitEntries() {
  entries_.clear();
  TFile file;
  if (!file.OpenRead(path_)) return FailInit("");
  uint8_t head[kFileHeaderLength];
  if (file.Read(head, kFileHeaderLength) != kFileHeaderLength || std::memcmp(head, kMagic, 4) != 0) {
    LOG_ERR("The file %s is not a composed file.", path_.c_str());
    return false;
  }
  // The count is kept to five digits, which also bounds the directory: 16 * 99999 + 6 = 1599990
  // bytes, far from overflowing DirectoryLength.
  const uint32_t count = ReadU32BE(head + 4);
  if (count > kMaxEntries) return FailInit("");
  const uint32_t directoryLength = DirectoryLength(count);
  // The count is checked against the file before it sizes anything.
  if (file.GetLength() < int64_t(kFileHeaderLength) + directoryLength) return FailInit(" Invalid header.");
  std::vector<uint8_t> directory(directoryLength);
  if (file.Read(directory.data(), directoryLength) != directoryLength) return FailInit(" Invalid header.");
  // One pass with the container password unscrambles markers and records together, matching the
  // single Scramble in WriteToDisk.
  TScrambleKey(password_).Apply(directory.data(), directoryLength);
  if (std::memcmp(directory.data(), kDirectoryStart, 3) != 0) return FailInit(" Invalid header.");
  // "END" follows the count records at 3 + 16 * count, which is the directory's last 3 bytes,
  // since DirectoryLength is 16 * count + 6.
  if (std::memcmp(directory.data() + 3 + kRecordLength * count, kDirectoryEnd, 3) != 0)
    return FailInit(" Invalid header.");

  const uint64_t dataStart = kFileHeaderLength + directoryLength;
  // The length check above guarantees the file is at least dataStart long, so this subtraction
  // cannot wrap.
  const uint64_t dataLength = static_cast<uint64_t>(file.GetLength()) - dataStart;
  entries_.reserve(count);
  uint32_t outside = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = directory.data() + 3 + kRecordLength * i;
    TComposedEntry entry;
    // Each record is four big-endian words: offset into the data area, stored length, source
    // length, flags.
    entry.offset = ReadU32BE(record);
    entry.storedLength = ReadU32BE(record + 4);
    entry.sourceLength = ReadU32BE(record + 8);
    entry.flags = ReadU32BE(record + 12);
    // One damaged record costs its own entry, not the container's others.
    entry.outsideFile = entry.offset + entry.storedLength > dataLength;
    // The sum is taken in 64 bits (the offset field is uint64_t), so two large 32-bit words cannot
    // wrap. With 1000 data bytes, offset 900 and length 200 reach 1100 and mark the entry.
    if (entry.outsideFile) ++outside;
    // This turns the offset into a file offset only after the check, which works on data-area
    // offsets.
    entry.offset += dataStart;
    entries_.push_back(std::move(entry));
  }
  if (outside > 0)
    LOG_ERR("The composed file '%s' is damaged: %u of its %u entries lie outside the file and cannot be read.",
            path_.c_str(), outside, count);
  return true;
}

const TComposedEntry* TComposedFile::GetReadableEntry(int index, const std::string& entryName) const {
  const TComposedEntry* entry = GetEntry(index);
  // An index outside the entries is null here too, but it is not logged. Only a damaged record is.
  if (entry && entry->outsideFile) {
    LOG_ERR("Entry %s (index %d) cannot be read: it lies outside the damaged composed file '%s'.",
            entryName.c_str(), index, path_.c_str());
    return nullptr;
  }
  return entry;
}

const TComposedEntry* TComposedFile::GetEntry(int index) const {
  // Negative and past-the-end indices give null, including every index of a container whose open
  // failed.
  return index >= 0 && index < GetEntryCount() ? &entries_[index] : nullptr;
}

bool TComposedFile::OpenEntry(TFile& file, const std::string& entryName, int index) const {
  const TComposedEntry* entry = GetReadableEntry(index, entryName);
  if (!entry) return false;
  // The window covers exactly the stored bytes at the entry's file offset. The entry's flags,
  // source length and name are then set on `file` for whoever reads it.
  if (!file.OpenReadSection(path_, password_, static_cast<int64_t>(entry->offset), entry->storedLength))
    return false;
  file.SetFlags(entry->flags);
  file.SetEntryExtra(entry->sourceLength);
  file.SetEntryName(entryName);
  return true;
}

bool TComposedFile::GetStoredBytes(TMemoryFile& memory, const std::string& entryName, int index) const {
  // The memory file is emptied first, so every failure below leaves it empty.
  memory.Free();
  const TComposedEntry* entry = GetReadableEntry(index, entryName);
  if (!entry) return false;
  TFile file;
  if (!file.OpenReadSection(path_, password_, static_cast<int64_t>(entry->offset), entry->storedLength))
    return false;
  // The limit matches the int32_t that Reserve takes. Larger entries are refused rather than cut.
  if (entry->storedLength > INT32_MAX || !memory.Reserve(static_cast<int32_t>(entry->storedLength))) {
    LOG_ERR("Memory for memory file %s with length %d could not be reserved", entryName.c_str(),
            static_cast<int>(entry->storedLength));
    return false;
  }
  const int64_t total = file.Read(memory.Data(), entry->storedLength);
  // A short read means the file shrank or the window ended early. Keeping partial bytes would hand
  // on a truncated entry.
  if (total < entry->storedLength) {
    LOG_ERR("Entry %d of composed file '%s' is truncated: %lld of %u bytes could be read.", index, path_.c_str(),
            static_cast<long long>(total), entry->storedLength);
    memory.Free();
    return false;
  }
  return true;
}

bool TComposedFile::GetMemoryFile(TMemoryFile& memory, const std::string& entryName, int index) const {
  // The base name of the entry name is the picture-header key: "dir/pic.png#s#007#00042#" gives
  // "pic".
  return ReadEntry(memory, index, FileStem(entryName), entryName);
}

bool TComposedFile::ReadEntry(TMemoryFile& memory, int index, const std::string& headerKey,
                              const std::string& label) const {
  if (!GetStoredBytes(memory, label, index)) return false;
  // GetStoredBytes succeeded, so the index is known to be inside entries_.
  const TComposedEntry& entry = entries_[index];
  // No flags means the stored bytes are the source bytes, so there is nothing to decode.
  if (entry.flags == 0) return true;
  TEntryCoding coding{entry.flags, entry.sourceLength, password_, headerKey};
  // An empty label falls back to the container path in messages.
  return DecodeEntry(memory, coding, label.empty() ? path_.string() : label);
}

bool TComposedFile::ExtractEntry(int index, std::filesystem::path& outPath, const std::string& name,
                                 const std::string& extension) const {
  TFile window;
  // The copy is of the stored window, still in its stored encoding.
  if (!OpenEntry(window, name, index)) return false;
  std::filesystem::path temporary;
  if (!MakeTempFilePath(temporary, name, extension)) return false;
  if (!window.CopyToFile(temporary)) return false;
  // outPath is set only once the copy is complete.
  outPath = temporary;
  return true;
}

// ---- writing ---------------------------------------------------------------

void TComposedFile::Reset(int number, int kind, bool writeDirectory) {
  // kind_ and number_ decide the container's extension and the letter and number inside every
  // entry name made afterwards.
  entries_.clear();
  number_ = number;
  kind_ = kind;
  writeDirectory_ = writeDirectory;
}

bool TComposedFile::AddFile(const std::filesystem::path& source, std::string& outName,
                            std::map<std::string, std::string>& map, uint32_t flags) {
  std::error_code error;
  // The absolute, normalised path is the key of the caller's map, so the same file named two ways
  // is still found. An empty source stays empty.
  const std::string fullPath = source.empty() ? std::string() : std::filesystem::absolute(source, error).lexically_normal().string();
  if (auto known = map.find(fullPath); !fullPath.empty() && known != map.end()) {
    // No entry is added: the name handed out earlier already points at the stored copy.
    outName = known->second;  // a file added twice is stored once
    return true;
  }
  const bool usable = !fullPath.empty() && !FileStem(fullPath).empty() &&
                      std::filesystem::is_regular_file(source, error);
  if (!usable) {
    // An empty source fails without a warning.
    if (!fullPath.empty()) LOG_WARN("Failed to load file '%s'. File was not added.", fullPath.c_str());
    return false;
  }
  TComposedEntry entry;
  entry.name = fullPath;
  // This is the size at the time of adding. WriteEntries replaces it with the length actually
  // stored.
  entry.storedLength = static_cast<uint32_t>(std::filesystem::file_size(source, error));
  entry.flags = flags;
  // The index is the count before the push, so the first entry is 0. For example, "/d/pic.png" in
  // scene container 7 becomes "/d/pic.png#s#007#00000#".
  const int index = GetEntryCount();
  entries_.push_back(std::move(entry));
  outName = ReplaceExtension(fullPath, MakeEntryExtension(FileExtension(fullPath), index));
  map[fullPath] = outName;
  return true;
}

bool TComposedFile::AddBuffer(const TMemoryBuffer& buffer, const std::string& name, std::string& outName,
                              uint32_t flags) {
  TComposedEntry entry;
  entry.name = name;
  // Only the pointer is kept. The buffer is read when WriteEntries pastes it.
  entry.buffer = &buffer;
  entry.storedLength = buffer.GetSize();
  entry.flags = flags;
  const int index = GetEntryCount();
  entries_.push_back(std::move(entry));
  // Buffers are not deduplicated: each call adds an entry.
  outName = ReplaceExtension(name, MakeEntryExtension(FileExtension(name), index));
  return true;
}

bool TComposedFile::AddComposedFile(const std::filesystem::path& name,
                                    std::vector<std::filesystem::path>& list) const {
  if (name.empty()) return false;
  const std::string text = name.string();
  // The name needs a directory, a base name and an extension. The extension is then swapped for
  // the kind's own, e.g. "dir/x.y" for scene container 2 gives "dir/x.ks002".
  if (!name.has_parent_path() || FileStem(text).empty() || FileExtension(text).empty()) {
    LOG_WARN("Invalid file path '%s'. Composed file was not added.", text.c_str());
    return false;
  }
  list.emplace_back(ReplaceExtension(text, GetKindExtension()));
  return true;
}

bool TComposedFile::WriteEntries(TFile& out, const std::string& password, std::FILE* listing,
                                 const std::string& destination) {
  bool allWritten = true;
  // Offsets are kept relative to the data area, as InitEntries expects before it adds dataStart.
  uint64_t dataOffset = 0;
  for (auto& entry : entries_) {
    const std::string name = entry.name.string();
    if (listing) std::fprintf(listing, "%s\n", name.c_str());
    TEncodedEntry result;
    const bool pasted = entry.buffer ? out.PasteBuffer(*entry.buffer, password, entry.flags, result, FileStem(name))
                                     : out.PasteFile(entry.name, password, entry.flags, result);
    // Offsets are stored as 32-bit words, so data past 4 GiB could not be addressed. The entry
    // that would cross is cut back off the file, and writing stops.
    if (pasted && dataOffset + result.storedLength > UINT32_MAX) {
      LOG_ERR("Composed file '%s' cannot hold more than 4 GiB of entry data.", destination.c_str());
      out.Seek(static_cast<int64_t>(out.Tell() - result.storedLength), 0);
      platform::TruncateFile(out.GetFILE(), out.Tell());
      return false;
    }
    if (!pasted) {
      if (entry.buffer)
        LOG_ERR("Failed to paste data for '%s' into composed file '%s'.", name.c_str(), destination.c_str());
      else
        LOG_ERR("Failed to paste file '%s' into composed file '%s'.", name.c_str(), destination.c_str());
      allWritten = false;
      // A failed entry stays in place with zero lengths, so later entries keep the indices already
      // written into their names.
      result = TEncodedEntry{entry.flags, 0, 0};
    }
    entry.offset = dataOffset;
    entry.flags = result.flags;
    entry.storedLength = result.storedLength;
    entry.sourceLength = result.sourceLength;
    dataOffset += result.storedLength;
  }
  return allWritten;
}

bool TComposedFile::WriteToDisk(const std::filesystem::path& destination, const std::string& password,
                                std::FILE* listing) {
  std::string target = destination.string();
  // Savegames have no kind extension, so their destination keeps its own.
  if (!GetKindExtension().empty()) target = ReplaceExtension(target, GetKindExtension());
  std::error_code error;
  // Made absolute for the listing and the log, never normalised: "sub/.."
  // after a link leads where the kernel says, not where the text says.
  std::filesystem::path targetPath = std::filesystem::absolute(target, error);
  // Entry names give indices five digits, and InitEntries refuses counts above the limit.
  if (entries_.size() > kMaxEntries) {
    LOG_ERR("Composed file '%s' cannot be written: %zu entries, at most %u are allowed.", targetPath.c_str(),
            entries_.size(), kMaxEntries);
    return false;
  }
  // A name the write refuses makes no directory either.
  if (!TFile::NamesAFile(targetPath)) return false;
  const auto directory = targetPath.parent_path();
  // Only the last directory level is created. A deeper missing path makes the open below fail.
  if (!std::filesystem::exists(directory, error)) std::filesystem::create_directory(directory, error);
  if (listing) std::fprintf(listing, "Container '%s'\n%s\n", targetPath.c_str(), kListingRule.c_str());

  TFile out;
  if (!out.OpenReplacing(targetPath, 0666)) return false;
  const uint32_t count = static_cast<uint32_t>(entries_.size());
  TMemoryBuffer header;
  // The placeholder reserves the directory's space, so entries start at 8 +
  // DirectoryLength(count), the reader's dataStart. Without a directory the file holds only entry
  // data.
  if (writeDirectory_) {
    header.Append(kMagic, 4);
    header.WriteU32BE(count);
    header.GrowBy(DirectoryLength(count));  // placeholder, overwritten below
    out.WriteBuffer(header);
  }
  bool ok = WriteEntries(out, password, listing, targetPath.string());
  if (ok && writeDirectory_) {
    TMemoryBuffer directoryBytes;
    directoryBytes.Append(kDirectoryStart, 3);
    // The casts keep all 32 bits, because WriteEntries stops before any offset passes UINT32_MAX.
    for (const auto& entry : entries_)
      directoryBytes.WriteU32BE(static_cast<uint32_t>(entry.offset))
          .WriteU32BE(entry.storedLength)
          .WriteU32BE(entry.sourceLength)
          .WriteU32BE(entry.flags);
    directoryBytes.Append(kDirectoryEnd, 3);
    // This is scrambled with the same password the reader's TScrambleKey undoes.
    directoryBytes.Scramble(password);
    // The seek flushes the last entry's buffered bytes: a full disk may show
    // here first.
    ok = out.Seek(kFileHeaderLength, 0) && out.WriteBuffer(directoryBytes, true) == directoryBytes.GetSize();
  }
  // Commit checks every write once more; an incomplete file is given up,
  // its temporary removed, when `out` closes.
  ok = ok && out.Commit();
  // Close comes after Commit's result is taken. An uncommitted file is discarded here.
  out.Close();
  if (listing) std::fprintf(listing, "%s\n\n", kListingRule.c_str());
  return ok;
}
