// Entry decoding. Chunks are located and checked in one pass over their
// headers before the output is allocated once; each chunk then inflates
// straight into its place, so a multi-MiB entry costs one allocation and no
// copies beyond zlib's own work.
#include "baselib/entrydecoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "baselib/byteorder.h"
#include "baselib/composedentry.h"
#include "baselib/file.h"
#include "baselib/log.h"
#include "baselib/logErrorHold.h"
#include "baselib/memfile.h"
#include "baselib/membuf.h"
#include "baselib/scramblekey.h"

namespace {

// Deflate cannot expand data more than about 1032 to 1; a length claimed
// beyond that is a lie and must not size an allocation.
constexpr uint64_t kMaxInflateRatio = 1032;
// Added to the ratio bound, so that tiny stored inputs with zlib's fixed overhead still pass, e.g.
// 10 stored bytes allow up to 10 * 1032 + 64 = 10384 raw bytes.
constexpr uint64_t kInflateSlack = 64;

// Logs the reason and empties the image, so every failure path leaves the caller with no bytes.
bool Corrupt(TMemoryFile& image, const std::string& label, const std::string& why) {
  LOG_ERR("Container entry '%s' is corrupt: %s.", label.c_str(), why.c_str());
  image.Free();
  return false;
}

// Position and sizes of one chunk, collected in the header pass and used in the inflate pass.
struct TChunk {
  uint32_t dataOffset;  // of the stored bytes within the entry
  uint32_t storedSize;
  uint32_t rawSize;
};

// In the first pass all headers are validated and the raw sizes summed. In the second, each chunk
// is descrambled in place and inflated straight to its offset in one buffer of the summed size.
bool DecodeChunked(TMemoryFile& image, const TEntryCoding& coding, const std::string& label) {
  uint8_t* stored = image.Data();
  const uint32_t length = static_cast<uint32_t>(image.GetLength());
  std::vector<TChunk> chunks;
  uint64_t total = 0;
  TChunkHeaders headers(length);
  // The last header may be cut short, so at most the bytes left are offered; Take then judges
  // whether it is the end or corrupt.
  while (headers.Take(stored + headers.Offset(), std::min<uint64_t>(kChunkHeaderLength, length - headers.Offset()))) {
    chunks.push_back({static_cast<uint32_t>(headers.ChunkOffset()) + kChunkHeaderLength, headers.StoredSize(),
                      headers.RawSize()});
    total += headers.RawSize();
  }
  // A corrupt header stops decoding before any allocation, so no output is sized by bad data.
  if (headers.IsCorrupt()) return Corrupt(image, label, headers.Why());
  // Reserve takes an int32_t, so a total over INT32_MAX is refused rather than wrapped.
  if (total > INT32_MAX) return Corrupt(image, label, "the decoded entry exceeds 2 GiB");

  TMemoryFile decoded;
  if (!decoded.Reserve(static_cast<int32_t>(total))) return Corrupt(image, label, "no memory for the decoded bytes");
  const TScrambleKey key((coding.flags & kEntryScrambled) ? coding.password : std::string());
  uint64_t out = 0;
  for (const auto& chunk : chunks) {
    // Descrambling works in place on the stored bytes, which are discarded once decoding ends.
    key.Apply(stored + chunk.dataOffset, chunk.storedSize);
    std::string why;
    if (!InflateChunk(stored + chunk.dataOffset, chunk.storedSize, decoded.Data() + out, chunk.rawSize,
                      chunk.dataOffset - kChunkHeaderLength, why))
      return Corrupt(image, label, why);
    out += chunk.rawSize;
  }
  // The decoded buffer replaces the stored bytes only after every chunk has inflated.
  image = std::move(decoded);
  return true;
}

// Decodes one zlib stream whose original length comes from the directory rather than from the
// bytes.
bool DecodeWholeZlib(TMemoryFile& image, const TEntryCoding& coding, const std::string& label) {
  const uint32_t length = static_cast<uint32_t>(image.GetLength());
  // A claimed length beyond what the stored bytes can inflate to is refused before it sizes the
  // buffer, e.g. 1000 stored bytes allow at most 1032064.
  if (coding.sourceLength > uint64_t(length) * kMaxInflateRatio + kInflateSlack || coding.sourceLength > INT32_MAX)
    return Corrupt(image, label, "source length " + std::to_string(coding.sourceLength) +
                                     " cannot come from " + std::to_string(length) + " stored bytes");
  // Whole-stream scrambling covers the compressed bytes, so it is undone before inflating.
  if (coding.flags & kEntryScrambled) TScrambleKey(coding.password).Apply(image.Data(), length);
  TMemoryFile decoded;
  if (!decoded.Reserve(static_cast<int32_t>(coding.sourceLength)))
    return Corrupt(image, label, "no memory for the decoded bytes");
  // In: the buffer size. Out: the bytes produced. The image is truncated to that, so a shorter
  // stream gives a shorter entry.
  uint32_t produced = coding.sourceLength;
  if (!UncompressBytes(image.Data(), length, decoded.Data(), produced))
    return Corrupt(image, label, "its zlib stream does not decompress");
  decoded.Truncate(static_cast<int32_t>(produced));
  image = std::move(decoded);
  return true;
}

// Undoes plain storage: the full scramble, or only the head when that flag is set, then the
// picture header.
void DecodePlain(TMemoryFile& image, const TEntryCoding& coding) {
  uint8_t* bytes = image.Data();
  const uint32_t length = static_cast<uint32_t>(image.GetLength());
  // Entries too short to contain the header region skip that step, as the encoder does.
  const bool pictureHeader =
      (coding.flags & kEntryPictureHeader) && length >= kPictureHeaderOffset + kPictureHeaderLength;
  uint8_t header[kPictureHeaderLength];
  // The stored header is saved before the container key runs over it, because it was stored under
  // the header key alone.
  if (pictureHeader) std::memcpy(header, bytes + kPictureHeaderOffset, kPictureHeaderLength);
  const TScrambleKey key(coding.password);
  if (coding.flags & kEntryScrambled)
    key.Apply(bytes, length);
  else if (coding.flags & kEntryHeadScrambled)
    key.Apply(bytes, std::min(length, kHeadScrambleLength));
  if (pictureHeader) {
    // Applying the header key to the saved bytes gives back the original header, which overwrites
    // what the container key left there.
    TScrambleKey(coding.headerKey).Apply(header, kPictureHeaderLength);
    std::memcpy(bytes + kPictureHeaderOffset, header, kPictureHeaderLength);
  }
}

}  // namespace

// Holds zlib's logged error so that it appears only once, appended to the reason.
bool InflateChunk(const uint8_t* stored, uint32_t storedSize, uint8_t* target, uint32_t rawSize, uint64_t offset,
                  std::string& why) {
  uint32_t produced = rawSize;
  // zlib's own line would say the failure a second time.
  TLogErrorHold hold;
  const bool inflated = UncompressBytes(stored, storedSize, target, produced);
  const std::string reason = hold.TakeReason();
  // A stream that inflates to fewer bytes than the header's raw size is as corrupt as one that
  // fails.
  if (inflated && produced == rawSize) return true;
  why = "chunk at byte " + std::to_string(offset) + " does not decompress to its " + std::to_string(rawSize) +
        " bytes";
  if (!reason.empty()) why += " (" + reason + ")";
  return false;
}

// Chunked is checked before whole-zlib, matching the encoder, which clears the zlib flag when both
// are set.
bool DecodeEntry(TMemoryFile& image, const TEntryCoding& coding, const std::string& label) {
  // An image with no data is refused before any flag is looked at.
  if (!image.Data()) return Corrupt(image, label, "it has no bytes");
  if (coding.flags & kEntryChunked) return DecodeChunked(image, coding, label);
  if (coding.flags & kEntryZlib) return DecodeWholeZlib(image, coding, label);
  DecodePlain(image, coding);
  return true;
}

// A non-empty reason is what makes IsCorrupt true, so every caller of this helper must pass one.
bool TChunkHeaders::Corrupt(std::string why) {
  why_ = std::move(why);
  return false;
}

// Each call advances next_ past one chunk. chunk_ is set first so that the reasons name this
// header's offset.
bool TChunkHeaders::Take(const uint8_t* header, uint64_t got) {
  chunk_ = next_;
  // Nothing read with no bytes left is a clean end right after a chunk; nothing read with bytes
  // left falls through as an incomplete header.
  if (got == 0 && next_ >= length_) return false;
  auto where = [this] { return "chunk at byte " + std::to_string(chunk_); };
  // Both the bytes read and the bytes left must cover a whole header.
  if (got < kChunkHeaderLength || length_ - next_ < kChunkHeaderLength)
    return Corrupt("chunk header at byte " + std::to_string(chunk_) + " is incomplete");
  rawSize_ = ReadU32BE(header);
  storedSize_ = ReadU32BE(header + 4);
  // The end marker stops the chunks whatever the stored size says; next_ stays at the marker.
  if (rawSize_ == kChunkEndMarker) return false;
  if (storedSize_ > kMaxStoredChunk)
    return Corrupt(where() + " stores more than " + std::to_string(kMaxStoredChunk) + " bytes");
  if (rawSize_ > kChunkPiece) return Corrupt(where() + " claims more than " + std::to_string(kChunkPiece) + " bytes");
  // The subtraction cannot wrap, because the check above ensured at least a header's length is
  // left, e.g. a header at 0 of a 100-byte entry allows 100 minus the header length stored bytes.
  if (storedSize_ > length_ - next_ - kChunkHeaderLength) return Corrupt(where() + " is truncated");
  // The same ratio bound as whole-zlib decoding, so a header that passes here never later needs a
  // buffer its data cannot fill.
  if (rawSize_ > storedSize_ * kMaxInflateRatio + kInflateSlack)
    return Corrupt(where() + " claims more bytes than its data can hold");
  // The next header starts right after this chunk's stored bytes.
  next_ += kChunkHeaderLength + storedSize_;
  return true;
}

// Sums the chunk headers without inflating, reading header by header through the window and
// restoring the position at the end.
bool AnnouncedEntryLength(TFile& window, uint64_t& length, std::string& why) {
  length = 0;
  why.clear();
  if (!window.IsChunked()) {
    // For whole zlib the directory's source length is the answer; a plain entry's stored bytes are
    // its length.
    length = window.IsCompressed() ? window.GetEntryExtra() : static_cast<uint64_t>(window.GetRemaining());
    return true;
  }
  // The window's current position; header offsets are counted from here.
  const int64_t start = window.GetLength() - window.GetRemaining();
  TChunkHeaders headers(static_cast<uint64_t>(window.GetRemaining()));
  uint8_t header[kChunkHeaderLength];
  for (;;) {
    // A failed read counts as 0 bytes, which Take treats as the end or an incomplete header.
    const int64_t got = std::max<int64_t>(window.Read(header, kChunkHeaderLength), 0);
    if (!headers.Take(header, static_cast<uint64_t>(got))) break;
    length += headers.RawSize();
    // Jumps past the chunk's stored bytes to the next header, since only headers are read.
    window.Seek(start + static_cast<int64_t>(headers.Offset()), 0);
  }
  // Putting the window back lets the caller decode from where it stood, even after a corrupt
  // header.
  window.Seek(start, 0);
  why = headers.Why();
  return !headers.IsCorrupt();
}
