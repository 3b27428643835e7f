// One container file (magic "KES3"): reads its scrambled directory and serves
// its entries, and assembles new containers from disk files and memory
// buffers. The process-wide set of open containers is TComposedFileManager's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "baselib/composedentry.h"

class TFile;
class TMemoryBuffer;
class TMemoryFile;

class TComposedFile {
 public:
  // "KES3", the entry count, then the directory of 16-byte records between
  // "HDR" and "END".
  static constexpr char kMagic[4] = {'K', 'E', 'S', '3'};
  static constexpr uint32_t kFileHeaderLength = 8;
  static constexpr uint32_t kRecordLength = 16;
  static constexpr uint32_t DirectoryLength(uint32_t count) { return kRecordLength * count + 6; }

  TComposedFile() = default;
  TComposedFile(TComposedFile&&) = default;
  TComposedFile& operator=(TComposedFile&&) = default;

  // Reading.
  bool Open(const std::filesystem::path& path, const std::string& password, int number);
  bool InitEntries();
  int GetEntryCount() const { return static_cast<int>(entries_.size()); }
  const TComposedEntry* GetEntry(int index) const;
  const std::filesystem::path& GetPath() const { return path_; }
  bool OpenEntry(TFile& file, const std::string& entryName, int index) const;
  // The entry's original bytes, every encoding undone, in a memory file the
  // caller owns. `entryName` names the entry in messages, and its base name
  // is the key of the picture-header scramble. False, with the memory file
  // empty, when the entry cannot be read or decoded (logged).
  bool GetMemoryFile(TMemoryFile& file, const std::string& entryName, int index) const;
  // The same with the picture-header key and the name for messages given
  // apart (tools that know the entry only by its index).
  bool ReadEntry(TMemoryFile& file, int index, const std::string& headerKey, const std::string& label) const;
  // The stored bytes exactly as they lie in the container.
  bool GetStoredBytes(TMemoryFile& file, const std::string& entryName, int index) const;
  // Copies the stored bytes into a new private temporary file.
  bool ExtractEntry(int index, std::filesystem::path& outPath, const std::string& name,
                    const std::string& extension) const;

  // Writing.
  void Reset(int number, int kind, bool writeDirectory);
  bool AddFile(const std::filesystem::path& source, std::string& outName, std::map<std::string, std::string>& map,
               uint32_t flags);
  // The buffer must stay alive until the container is written; it is not changed.
  bool AddBuffer(const TMemoryBuffer& buffer, const std::string& name, std::string& outName, uint32_t flags);
  std::string GetKindExtension() const { return KindExtension(kind_, number_); }
  std::string MakeEntryExtension(const std::string& extension, int index) const {
    return ::MakeEntryExtension(extension, kind_, number_, index);
  }
  bool AddComposedFile(const std::filesystem::path& name, std::vector<std::filesystem::path>& list) const;
  // Writes the container to a temporary file beside the destination and
  // renames it over the destination once every entry is in, so an old file
  // is replaced only by a complete one. False when any entry failed.
  // `listing` optionally receives a list of the entries.
  bool WriteToDisk(const std::filesystem::path& destination, const std::string& password,
                   std::FILE* listing = nullptr);

 private:
  bool FailInit(const char* what);
  // The entry, or null for an index outside the entries and (logged) for an
  // entry that lies outside the file.
  const TComposedEntry* GetReadableEntry(int index, const std::string& entryName) const;
  bool WriteEntries(TFile& out, const std::string& password, std::FILE* listing, const std::string& destination);

  std::vector<TComposedEntry> entries_;
  std::filesystem::path path_;
  int number_ = -1;
  int kind_ = kKindMain;
  bool writeDirectory_ = true;
  std::string password_;
};
