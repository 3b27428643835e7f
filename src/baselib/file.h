// The file class of the system: a binary file on a C stream, opened whole,
// as a read window over a byte range of a larger file (an entry inside a
// container), for writing, or for writing a file that replaces another one
// only once it is complete. A window carries the entry's flags, name, source
// length and the container password, so that a reader can undo the entry's
// encoding without knowing where the bytes came from.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "baselib/composedentry.h"

class TMemoryBuffer;
struct TEncodedEntry;
namespace platform {
class TReplacingFile;
}

class TFile {
 public:
  enum TOpenMode { kClosed = 0, kReading = 1, kWriting = 2 };
  // Pieces in which windows are copied and read into buffers.
  static constexpr int64_t kCopyPiece = 512 * 1024;

  TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  virtual ~TFile();

  // Reading opens regular files only (see platform/regularFile.h).
  bool OpenRead(const std::filesystem::path& path);
  bool OpenReadSection(const std::filesystem::path& path, const std::string& password, int64_t base,
                       int64_t length);
  bool OpenWrite(const std::filesystem::path& path);
  // Writing a file that a user would miss (a savegame, a project, the
  // settings): the bytes go to a new temporary file in the directory that
  // the kernel reaches through `target` as given (a link as the target is
  // followed and the file it leads to replaced; see
  // platform/replacingFile.h), and only Commit puts it in that file's
  // place. The new file keeps the old one's permission; a brand-new one gets
  // `newFileMode` before the umask. With `keepBackup`, Commit keeps the file
  // it replaces as its name plus ".bak" beside it, where that name may be
  // taken (a warning says why not where it may not; the write goes on). A
  // backup that has to be made before the rename and cannot be (a copy cut
  // short) fails Commit, and the target stays as it was.
  // Failures are logged with the target's name as given.
  bool OpenReplacing(const std::filesystem::path& target, unsigned newFileMode, bool keepBackup = false);
  // Whether a replacing write can take `target`: it must end in a file's
  // name, not in "/", "." or "..". Logs when it does not. Decided on the
  // text alone, so a caller can ask before it makes anything on the disk.
  static bool NamesAFile(const std::filesystem::path& target);
  // Renames the file written since OpenReplacing over its target, once
  // every write, seek and flush so far succeeded and the file was synced to
  // its device and closed; otherwise (logged with the target and the
  // reason) the temporary file is removed and the target stays as it was.
  // The directory is synced after the rename; should that fail, it is
  // logged, and the file counts as written, since it is in place. The file
  // is closed either way.
  bool Commit();
  // Closes; a replacement that was not committed is given up, its temporary
  // file removed (a write that failed on the way is logged then).
  void Close();
  bool IsOpen() const { return stream_ != nullptr; }
  TOpenMode GetOpenMode() const { return mode_; }

  // Reads up to n bytes at the current position, never past the window's end;
  // fewer only at that end, the file's end or a read error.
  int64_t Read(void* target, int64_t n);
  bool ReadU8(uint8_t& out);
  bool ReadU16BE(uint16_t& out);
  bool ReadU32BE(uint32_t& out);
  bool ReadU8b(uint8_t& out) { return ReadU8(out); }
  bool ReadU16BE2(uint16_t& out) { return ReadU16BE(out); }
  bool ReadU32BE2(uint32_t& out) { return ReadU32BE(out); }
  // Empties buffer and fills it with up to n bytes (0: up to the window's end).
  int64_t ReadToBuffer(TMemoryBuffer& buffer, int64_t n);

  // Mode 0 from the start, 1 relative, 2 back from the window's end. False
  // when the stream cannot go there; on a file being written that is the
  // flush of its buffered bytes failing.
  bool Seek(int64_t offset, int mode);
  int64_t Tell() const;  // counts from the start of the whole file
  int64_t GetLength() const { return length_; }
  // Bytes from the current place to the window's end.
  int64_t GetRemaining() const { return stream_ ? std::max<int64_t>(0, length_ - position_) : 0; }
  std::FILE* GetFILE() { return stream_.get(); }
  bool IsAtEnd() const;

  // Writes at the current place; answers the bytes written.
  int64_t Write(const void* data, int64_t n, bool keepPosition = false);
  int64_t WriteBuffer(const TMemoryBuffer& buffer, bool keepPosition = false);
  bool Flush();
  // The errno of the first write, seek or flush that failed since the file
  // was opened; 0 when none did.
  int GetWriteError() const { return writeError_; }

  // Writes one container entry at the current place in the encoding its
  // flags ask for; `result` receives the flags as applied and the lengths.
  // A failed paste leaves nothing behind (see EncodeEntry).
  bool PasteBuffer(const TMemoryBuffer& buffer, const std::string& password, uint32_t flags, TEncodedEntry& result,
                   const std::string& headerKey = {});
  bool PasteFile(const std::filesystem::path& source, const std::string& password, uint32_t flags,
                 TEncodedEntry& result);

  // Copies the whole window to a new file (replacing it); false when the
  // destination cannot be written.
  bool CopyToFile(const std::filesystem::path& destination);

  void SetFlags(uint32_t flags) { flags_ = flags; }
  uint32_t GetFlags() const { return flags_; }
  bool IsCompressed() const { return flags_ & kEntryZlib; }
  bool IsScrambled() const { return flags_ & kEntryScrambled; }
  bool IsPngHeaderScrambled() const { return flags_ & kEntryPictureHeader; }
  bool IsChunked() const { return flags_ & kEntryChunked; }
  // Stored with "\" turned into "/".
  void SetEntryName(const std::string& name);
  const std::string& GetEntryName() const { return entryName_; }
  void SetEntryExtra(uint32_t sourceLength) { sourceLength_ = sourceLength; }
  uint32_t GetEntryExtra() const { return sourceLength_; }
  const std::string& GetPassword() const { return password_; }
  void SetPassword(const std::string& password) { password_ = password; }
  const std::filesystem::path& GetPath() const { return path_; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  bool OpenReadStream(const std::filesystem::path& path);
  bool OpenWriteStream(const std::filesystem::path& path);
  void StartWriting();
  bool MoveStream();
  // Keeps errno (EIO when it holds none) as the write error unless an
  // earlier failure was kept already.
  void NoteWriteError();
  void DiscardReplacement();

  std::unique_ptr<std::FILE, Closer> stream_;
  std::filesystem::path path_;
  // The name the caller gave, for the log, and the temporary file while a
  // replacing write is open.
  std::filesystem::path replaceTarget_;
  std::unique_ptr<platform::TReplacingFile> replacement_;
  int writeError_ = 0;
  std::string entryName_;
  TOpenMode mode_ = kClosed;
  uint32_t flags_ = 0;
  int64_t base_ = 0;
  int64_t position_ = 0;
  int64_t length_ = -1;
  uint32_t sourceLength_ = 0;
  std::string password_;
};

// Last modification time of a file, or nothing when it cannot be read.
std::optional<std::chrono::system_clock::time_point> GetFileModificationTime(const std::filesystem::path& path);
