// Entry encoding. Plain entries stream through in 512 KiB pieces and chunked
// ones in 2 MiB pieces, so no large file is ever held whole, except for the
// whole-file zlib encoding that needs it by definition.
#include "baselib/entryencoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "baselib/composedentry.h"
#include "baselib/file.h"
#include "baselib/log.h"
#include "baselib/membuf.h"
#include "baselib/scramblekey.h"
#include "platform/exclusivefile.h"

namespace {

constexpr int64_t kMaxEntryLength = UINT32_MAX;

// Reads until n bytes arrived, the source ends or fails (-1).
int64_t ReadFully(TEntrySource& source, uint8_t* target, int64_t n) {
  int64_t total = 0;
  while (total < n) {
    const int64_t got = source.Read(target + total, n - total);
    if (got < 0) return -1;
    if (got == 0) break;
    total += got;
  }
  return total;
}

class TEntryWriter {
 public:
  TEntryWriter(TFile& out, TEntrySource& source, const std::string& password, const std::string& headerKey,
               uint32_t flags)
      : out_(out), source_(source), key_(password), headerKey_(headerKey), flags_(flags) {}

  bool Write(TEncodedEntry& result) {
    // Record the flags as applied: chunked beats whole-file zlib, and the
    // head and picture-header steps exist only for plain storage (the head
    // step only without the full scramble).
    if (flags_ & kEntryChunked) flags_ &= ~kEntryZlib;
    if (flags_ & (kEntryChunked | kEntryZlib)) flags_ &= ~(kEntryHeadScrambled | kEntryPictureHeader);
    if (flags_ & kEntryScrambled) flags_ &= ~kEntryHeadScrambled;
    bool ok;
    if (flags_ & kEntryChunked)
      ok = WriteChunked();
    else if (flags_ & kEntryZlib)
      ok = WriteWholeZlib();
    else
      ok = WritePlain();
    result.flags = flags_;
    result.storedLength = static_cast<uint32_t>(stored_);
    result.sourceLength = static_cast<uint32_t>(taken_);
    return ok;
  }

 private:
  bool Put(const uint8_t* data, int64_t n) {
    if (stored_ + n > kMaxEntryLength) return Fail("the entry grows beyond 4 GiB");
    if (out_.Write(data, n) != n) return Fail("the output cannot be written");
    stored_ += n;
    return true;
  }

  bool PutU32Pair(uint32_t a, uint32_t b) {
    const uint8_t bytes[8] = {uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a),
                              uint8_t(b >> 24), uint8_t(b >> 16), uint8_t(b >> 8), uint8_t(b)};
    return Put(bytes, 8);
  }

  bool Fail(const char* why) {
    LOG_ERR("Container entry cannot be encoded: %s.", why);
    return false;
  }

  int64_t Take(uint8_t* target, int64_t n) {
    const int64_t got = ReadFully(source_, target, n);
    if (got > 0) taken_ += got;
    if (taken_ > kMaxEntryLength) return -1;
    return got;
  }

  // Plain storage: scrambled whole, or only the head, and the picture header.
  bool WritePlain() {
    std::unique_ptr<uint8_t[]> piece(new uint8_t[TFile::kCopyPiece]);
    int keyPosition = 0;
    bool first = true;
    for (;;) {
      const int64_t got = Take(piece.get(), TFile::kCopyPiece);
      if (got < 0) return Fail("the source cannot be read");
      if (first && (flags_ & kEntryPictureHeader) && got < kPictureHeaderOffset + kPictureHeaderLength)
        flags_ &= ~kEntryPictureHeader;  // too short to have the header
      if (got == 0) break;
      uint8_t header[kPictureHeaderLength];
      if (first && (flags_ & kEntryPictureHeader))
        std::memcpy(header, piece.get() + kPictureHeaderOffset, kPictureHeaderLength);
      if (flags_ & kEntryScrambled) {
        keyPosition = key_.Apply(piece.get(), static_cast<size_t>(got), keyPosition);
      } else if ((flags_ & kEntryHeadScrambled) && first) {
        key_.Apply(piece.get(), std::min<size_t>(got, kHeadScrambleLength));
      }
      if (first && (flags_ & kEntryPictureHeader)) {
        TScrambleKey(headerKey_).Apply(header, kPictureHeaderLength);
        std::memcpy(piece.get() + kPictureHeaderOffset, header, kPictureHeaderLength);
      }
      first = false;
      if (!Put(piece.get(), got)) return false;
      if (got < TFile::kCopyPiece) break;
    }
    return true;
  }

  // Compresses one piece into `compressed`; answers its length or -1.
  int64_t CompressPiece(const uint8_t* data, uint32_t n, std::vector<uint8_t>& compressed) {
    uint32_t length = static_cast<uint32_t>(compressBound(n));
    compressed.resize(length);
    if (!CompressBytes(data, n, compressed.data(), length)) return -1;
    return length;
  }

  bool WriteWholeZlib() {
    const int64_t size = source_.Size();
    if (size < 0 || size > kMaxEntryLength) return Fail("the source is too large for whole-file compression");
    std::vector<uint8_t> whole(static_cast<size_t>(size));
    const int64_t got = Take(whole.data(), size);
    if (got < 0) return Fail("the source cannot be read");
    std::vector<uint8_t> compressed;
    const int64_t length = CompressPiece(whole.data(), static_cast<uint32_t>(got), compressed);
    if (length < 0) return false;
    if (flags_ & kEntryScrambled) key_.Apply(compressed.data(), static_cast<size_t>(length));
    return Put(compressed.data(), length);
  }

  // One chunk: header and compressed bytes. A piece that zlib cannot shrink
  // below the readers' chunk limit is split in halves, so every chunk
  // written can be read back.
  bool WriteChunk(const uint8_t* data, uint32_t n, std::vector<uint8_t>& compressed) {
    const int64_t length = CompressPiece(data, n, compressed);
    if (length < 0) return false;
    if (length > kChunkPiece && n > 1) {
      const uint32_t half = n / 2;
      return WriteChunk(data, half, compressed) && WriteChunk(data + half, n - half, compressed);
    }
    if (flags_ & kEntryScrambled) key_.Apply(compressed.data(), static_cast<size_t>(length));
    return PutU32Pair(n, static_cast<uint32_t>(length)) && Put(compressed.data(), length);
  }

  bool WriteChunked() {
    std::unique_ptr<uint8_t[]> piece(new uint8_t[kChunkPiece]);
    std::vector<uint8_t> compressed;
    for (;;) {
      const int64_t got = Take(piece.get(), kChunkPiece);
      if (got < 0) return Fail("the source cannot be read");
      if (got == 0) break;
      if (!WriteChunk(piece.get(), static_cast<uint32_t>(got), compressed)) return false;
      if (got < kChunkPiece) break;
    }
    return PutU32Pair(kChunkEndMarker, 0);
  }

  TFile& out_;
  TEntrySource& source_;
  TScrambleKey key_;
  const std::string& headerKey_;
  uint32_t flags_;
  int64_t stored_ = 0;
  int64_t taken_ = 0;
};

}  // namespace

int64_t TMemoryEntrySource::Read(uint8_t* target, int64_t n) {
  const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(n), size_ - position_);
  if (count) std::memcpy(target, data_ + position_, count);
  position_ += count;
  return static_cast<int64_t>(count);
}

int64_t TFileEntrySource::Read(uint8_t* target, int64_t n) {
  const int64_t got = file_.Read(target, n);
  if (got == 0 && file_.GetFILE() && std::ferror(file_.GetFILE())) return -1;
  return got;
}

int64_t TFileEntrySource::Size() const { return file_.GetRemaining(); }

bool EncodeEntry(TFile& out, TEntrySource& source, const std::string& password, const std::string& headerKey,
                 uint32_t flags, TEncodedEntry& result) {
  const int64_t start = out.Tell();
  TEntryWriter writer(out, source, password, headerKey, flags);
  if (writer.Write(result)) return true;
  // Leave nothing of the failed entry behind.
  out.Seek(start, 0);
  platform::TruncateFile(out.GetFILE(), start);
  result.storedLength = 0;
  result.sourceLength = 0;
  return false;
}
