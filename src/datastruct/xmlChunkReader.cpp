// Chunk decoding of the XML project stream. Chunks are decompressed one by
// one through a reused buffer straight into the text, so the compressed
// stream is never held whole. Sizes from the stream are checked before
// anything is allocated for them.
#include "datastruct/xmlChunkReader.h"

#include <algorithm>

#include "baselib/byteorder.h"
#include "baselib/file.h"
#include "baselib/log.h"
#include "baselib/logErrorHold.h"
#include "baselib/membuf.h"
#include "baselib/scramblekey.h"

namespace xmlstream {
namespace {

// Reads up to n bytes, retrying short reads until the end.
int64_t ReadFully(TEntrySource& source, void* target, int64_t n) {
  int64_t total = 0;
  auto* bytes = static_cast<uint8_t*>(target);
  while (total < n) {
    const int64_t got = source.Read(bytes + total, n - total);
    if (got <= 0) break;
    total += got;
  }
  return total;
}

// The text buffer's sizes are 32-bit; a stream that would outgrow them is
// refused rather than wrapped.
constexpr uint64_t kMaxText = UINT32_MAX - 1;

}  // namespace

bool ReadChunked(TEntrySource& source, bool scrambled, const std::string& password, TMemoryBuffer& text,
                 const std::string& name) {
  TMemoryBuffer chunk;
  const TScrambleKey key(password);  // each chunk is scrambled from key byte 0
  uint64_t offset = 0;
  for (;;) {
    uint8_t header[8];
    const int64_t got = ReadFully(source, header, 8);
    if (got == 0) return true;
    if (got < 8) {
      LOG_ERR("Invalid chunk, file is corrupt. [%s, offset %llu]", name.c_str(), (unsigned long long)offset);
      return false;
    }
    const uint32_t rawSize = ReadU32BE(header);
    const uint32_t storedSize = ReadU32BE(header + 4);
    if (rawSize == kEndRecord) return true;
    if (storedSize > kMaxStoredChunk) {
      LOG_ERR("Invalid chunk size, compressed chunk size is %u, maximum chunk size is %u. File is corrupt. [%s, offset %llu]",
              storedSize, kMaxStoredChunk, name.c_str(), (unsigned long long)offset);
      return false;
    }
    if (rawSize > kPieceSize || text.GetSize() + uint64_t(rawSize) > kMaxText) {
      LOG_ERR("Invalid chunk size, uncompressed chunk size is %u, maximum chunk size is %u. File is corrupt. [%s, offset %llu]",
              rawSize, kPieceSize, name.c_str(), (unsigned long long)offset);
      return false;
    }
    chunk.Rewind();
    uint8_t* stored = chunk.GrowBy(storedSize);
    const int64_t read = ReadFully(source, stored, storedSize);
    if (read != storedSize) {
      LOG_ERR("Invalid chunk size, expected chunk size is %u, read chunk size is %lld. File is corrupt. [%s, offset %llu]",
              storedSize, (long long)read, name.c_str(), (unsigned long long)offset);
      return false;
    }
    if (scrambled) key.Apply(stored, storedSize);
    const uint32_t before = text.GetSize();
    uint8_t* target = text.GrowBy(rawSize);
    uint32_t produced = rawSize;
    // zlib's own line would say the failure a second time.
    TLogErrorHold hold;
    if (!UncompressBytes(chunk.GetData(), storedSize, target, produced)) {
      text.Truncate(before);
      LOG_ERR("Failed to uncompress buffer of project file. File is corrupt. [%s, offset %llu] (%s)", name.c_str(),
              (unsigned long long)offset, hold.TakeReason().c_str());
      return false;
    }
    text.Truncate(before + produced);
    offset += 8 + uint64_t(storedSize);
  }
}

bool ReadPlain(TEntrySource& source, bool scrambled, const std::string& password, TMemoryBuffer& text,
               const std::string& name) {
  const uint32_t start = text.GetSize();
  // A source that knows its length is read in one piece; others grow the
  // text piece by piece.
  const int64_t known = source.Size();
  if (known >= 0) {
    if (text.GetSize() + uint64_t(known) > kMaxText) {
      LOG_ERR("Failed to read buffer of project file. File is too large. [%s]", name.c_str());
      return false;
    }
    const uint32_t before = text.GetSize();
    const int64_t got = ReadFully(source, text.GrowBy(static_cast<uint32_t>(known)), known);
    text.Truncate(before + static_cast<uint32_t>(std::max<int64_t>(got, 0)));
  }
  constexpr uint32_t kPiece = 1u << 20;
  while (known < 0) {
    if (text.GetSize() + uint64_t(kPiece) > kMaxText) {
      LOG_ERR("Failed to read buffer of project file. File is too large. [%s]", name.c_str());
      return false;
    }
    const uint32_t before = text.GetSize();
    uint8_t* target = text.GrowBy(kPiece);
    const int64_t got = ReadFully(source, target, kPiece);
    text.Truncate(before + static_cast<uint32_t>(std::max<int64_t>(got, 0)));
    if (got < kPiece) break;
  }
  if (known >= 0 && source.Size() > 0) {
    LOG_ERR("Failed to read buffer of project file. The file cannot be read. [%s]", name.c_str());
    return false;
  }
  // Only the stream's own bytes are unscrambled, from key byte 0, in place.
  if (scrambled) TScrambleKey(password).Apply(text.GetData() + start, text.GetSize() - start);
  return true;
}

}  // namespace xmlstream
