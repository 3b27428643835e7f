// TFile: whole files, read windows inside containers, and writing.
#include "baselib/file.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "baselib/byteorder.h"
#include "baselib/membuf.h"
#include "platform/regularFile.h"
#include "platform/replacingFile.h"

// Reads and writes a binary file through a C stream. A read is bounded by a window: base_ is where
// it starts in the whole file, and length_ is its size, or -1 for no end of its own. position_
// counts from base_, and MoveStream puts the stream at base_ plus position_. The first failed
// write, seek or flush is kept in writeError_ until the file is opened again. Close gives up an
// uncommitted replacement instead of flushing it.
TFile::TFile() = default;
TFile::~TFile() { Close(); }

bool TFile::OpenReadStream(const std::filesystem::path& path) {
  Close();
  path_ = path;
  writeError_ = 0;
  // Every reader of the program comes through here: a FIFO or a device named
  // as a game file, a savegame or a project fails like a missing file
  // instead of blocking the process for good.
  stream_.reset(platform::OpenRegularFileForReading(path));
  return stream_ != nullptr;
}

bool TFile::OpenWriteStream(const std::filesystem::path& path) {
  Close();
  path_ = path;
  stream_.reset(std::fopen(path.c_str(), "wb"));
  return stream_ != nullptr;
}

bool TFile::OpenRead(const std::filesystem::path& path) {
  if (!OpenReadStream(path)) return false;
  mode_ = kReading;
  base_ = 0;
  position_ = 0;
  // The length is found by seeking to the end; when that fails the file is closed, so a caller
  // never gets an open file with no length.
  if (fseeko(stream_.get(), 0, SEEK_END) != 0) {
    Close();
    return false;
  }
  length_ = ftello(stream_.get());
  fseeko(stream_.get(), 0, SEEK_SET);
  return length_ >= 0;
}

bool TFile::OpenReadSection(const std::filesystem::path& path, const std::string& password, int64_t base,
                            int64_t length) {
  if (!OpenReadStream(path)) return false;
  password_ = password;
  mode_ = kReading;
  // A negative base starts the window at the file's start; the length is taken as given.
  base_ = std::max<int64_t>(base, 0);
  length_ = length;
  position_ = 0;
  // Puts the stream at the window's start, so the first Read needs no seek.
  MoveStream();
  return true;
}

bool TFile::OpenWrite(const std::filesystem::path& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path, error);
  // When the absolute path cannot be formed, the path as given is opened.
  if (!OpenWriteStream(error ? path : absolute.lexically_normal())) return false;
  StartWriting();
  return true;
}

void TFile::StartWriting() {
  mode_ = kWriting;
  base_ = 0;
  position_ = 0;
  // A length of -1 lets Read, IsAtEnd and ReadToBuffer stop only at the stream's end.
  length_ = -1;
  writeError_ = 0;
}

void TFile::Close() {
  if (replacement_) {
    DiscardReplacement();
  } else if (stream_) {
    std::fflush(stream_.get());
    stream_.reset();
  }
  mode_ = kClosed;
}

bool TFile::MoveStream() {
  return stream_ && fseeko(stream_.get(), base_ + position_, SEEK_SET) == 0;
}

void TFile::NoteWriteError() {
  // Callers set errno to 0 before the call that can fail, so a stale errno from an earlier call is
  // not kept.
  if (writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
}

int64_t TFile::Read(void* target, int64_t n) {
  if (!stream_ || n <= 0) return 0;
  if (length_ != -1 && position_ >= length_) return 0;
  if (std::feof(stream_.get())) return 0;
  // For example, with a length of 100, a position of 90 and n of 20, n becomes 10.
  if (length_ != -1 && n > length_ - position_) n = length_ - position_;
  // fread leaves the stream right after the bytes it delivered, which is
  // base + position again, so no seek is needed on this hot path.
  const size_t count = std::fread(target, 1, static_cast<size_t>(n), stream_.get());
  position_ += static_cast<int64_t>(count);
  return static_cast<int64_t>(count);
}

bool TFile::ReadU8(uint8_t& out) {
  uint8_t byte = 0;
  const bool ok = Read(&byte, 1) == 1;
  out = byte;
  return ok;
}

bool TFile::ReadU16BE(uint16_t& out) {
  uint8_t bytes[2] = {0, 0};
  const bool ok = Read(bytes, 2) == 2;
  // After a short read the missing bytes count as zero in out, and false is returned.
  out = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
  return ok;
}

bool TFile::ReadU32BE(uint32_t& out) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  const bool ok = Read(bytes, 4) == 4;
  out = ::ReadU32BE(bytes);
  return ok;
}

int64_t TFile::ReadToBuffer(TMemoryBuffer& buffer, int64_t n) {
  // An n of 0, or one past the window, means the whole window: with a length of 1000 and n of 0, n
  // becomes 1000. The cap below matches the buffer's 32-bit sizes.
  if (length_ != -1 && (n <= 0 || n > length_)) n = length_;
  if (n < 0 || n > INT32_MAX) n = n < 0 ? 0 : INT32_MAX;
  buffer.Clear(static_cast<uint32_t>(n));
  int64_t total = 0;
  while (total < n && !IsAtEnd()) {
    int64_t request = std::min<int64_t>(kCopyPiece, n - total);
    if (length_ != -1) request = std::min(request, length_ - position_);
    if (request <= 0) break;
    uint8_t* target = buffer.GrowBy(static_cast<uint32_t>(request));
    const int64_t got = Read(target, request);
    // The buffer is grown by the request, then cut back to the bytes actually read, so its size
    // equals total after each piece.
    buffer.Truncate(static_cast<uint32_t>(total + got));
    total += got;
    if (got < request) break;
  }
  return total;
}

bool TFile::Seek(int64_t offset, int mode) {
  if (!stream_) return false;
  switch (mode) {
    case 0: position_ = offset; break;
    case 1: position_ += offset; break;
    // For example, with a length of 100, Seek(10, 2) sets the position to 90.
    case 2: position_ = length_ - offset; break;
    default: break;
  }
  if (position_ < 0) position_ = 0;  // before the window is a caller error
  errno = 0;
  if (MoveStream()) return true;
  NoteWriteError();
  return false;
}

// For example, a base of 4096 and a position of 10 give 4106.
int64_t TFile::Tell() const { return stream_ ? base_ + position_ : 0; }

bool TFile::IsAtEnd() const {
  if (length_ != -1 && position_ >= length_) return true;
  return !stream_ || std::feof(stream_.get());
}

int64_t TFile::Write(const void* data, int64_t n, bool keepPosition) {
  if (!stream_ || n <= 0) return 0;
  errno = 0;
  const size_t written = std::fwrite(data, 1, static_cast<size_t>(n), stream_.get());
  if (written != static_cast<size_t>(n)) NoteWriteError();
  // The stream returns to where this write began and position_ stays, so the next access starts at
  // the same place.
  if (keepPosition) {
    errno = 0;
    if (!MoveStream()) NoteWriteError();
  } else {
    position_ += static_cast<int64_t>(written);
  }
  return static_cast<int64_t>(written);
}

int64_t TFile::WriteBuffer(const TMemoryBuffer& buffer, bool keepPosition) {
  return Write(buffer.GetData(), buffer.GetSize(), keepPosition);
}

bool TFile::Flush() {
  if (!stream_) return false;
  errno = 0;
  // ferror also catches an earlier write failure recorded on the stream, even when this flush
  // succeeds.
  if (std::fflush(stream_.get()) == 0 && !std::ferror(stream_.get())) return true;
  NoteWriteError();
  return false;
}

bool TFile::CopyToFile(const std::filesystem::path& destination) {
  if (!stream_) return false;
  // The copy always starts at the window's start, whatever the current position; Read stops it at
  // the window's end.
  position_ = 0;
  MoveStream();
  TFile out;
  if (!out.OpenWrite(destination)) return false;
  std::unique_ptr<uint8_t[]> piece(new uint8_t[kCopyPiece]);
  bool ok = true;
  for (int64_t got; (got = Read(piece.get(), kCopyPiece)) > 0;)
    if (out.Write(piece.get(), got) != got) {
      ok = false;
      break;
    }
  // A read error ends the loop just as the end does; ferror tells the two apart.
  if (std::ferror(stream_.get())) ok = false;
  // Flush runs even after a failed write, since it is evaluated first.
  return out.Flush() && ok;
}

void TFile::SetEntryName(const std::string& name) {
  entryName_ = name;
  std::replace(entryName_.begin(), entryName_.end(), '\\', '/');
}

std::optional<std::chrono::system_clock::time_point> GetFileModificationTime(const std::filesystem::path& path) {
  std::error_code error;
  auto time = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  return std::chrono::file_clock::to_sys(time);
}
