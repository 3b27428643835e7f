// Chunk decoding of the XML project stream. Chunks are decompressed one by
// one through a reused buffer straight into the text, so the compressed
// stream is never held whole. Sizes from the stream are checked before
// anything is allocated for them: the chunk headers by the one reader of
// chunk headers (TChunkHeaders), which every decoding of chunks shares.
#include "datastruct/xmlChunkReader.h"

#include <algorithm>

#include "baselib/entrydecoder.h"
#include "baselib/file.h"
#include "baselib/log.h"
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

// The most a text buffer takes, and the terminator the parse appends: a
// stream that would outgrow it is refused here, rather than by the buffer.
constexpr uint64_t kMaxText = TMemoryBuffer::kMaxSize - 1;

}  // namespace

bool ReadChunked(TEntrySource& source, bool scrambled, const std::string& password, TMemoryBuffer& text,
                 const std::string& name) {
  TMemoryBuffer chunk;
  const TScrambleKey key(password);  // each chunk is scrambled from key byte 0
  // A chunk's header is held against the stream's length before its bytes
  // are read.
  TChunkHeaders headers(static_cast<uint64_t>(std::max<int64_t>(source.Size(), 0)));
  uint8_t header[kChunkHeaderLength];
  while (headers.Take(header, static_cast<uint64_t>(ReadFully(source, header, kChunkHeaderLength)))) {
    const uint64_t offset = headers.ChunkOffset();
    const uint32_t storedSize = headers.StoredSize();
    const uint32_t rawSize = headers.RawSize();
    if (text.GetSize() + uint64_t(rawSize) > kMaxText) {
      LOG_ERR("Failed to read buffer of project file. File is too large. [%s, offset %llu]", name.c_str(),
              (unsigned long long)offset);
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
    std::string why;
    if (!InflateChunk(chunk.GetData(), storedSize, target, rawSize, offset, why)) {
      text.Truncate(before);
      LOG_ERR("Failed to uncompress buffer of project file. File is corrupt: %s. [%s]", why.c_str(), name.c_str());
      return false;
    }
  }
  if (!headers.IsCorrupt()) return true;
  LOG_ERR("Invalid chunk, file is corrupt: %s. [%s]", headers.Why().c_str(), name.c_str());
  return false;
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
