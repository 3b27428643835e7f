// Undoes a container entry's encodings on its stored bytes: chunked or
// whole-file zlib, the scramble with the container password, the head
// scramble and the picture-header scramble. Every size read from the bytes
// is checked before it sizes an allocation.
#pragma once

#include <cstdint>
#include <string>

class TFile;
class TMemoryFile;

struct TEntryCoding {
  uint32_t flags = 0;
  uint32_t sourceLength = 0;  // original length, from the directory
  std::string password;       // container password
  std::string headerKey;      // entry base name, key of the picture-header scramble
};

// `image` holds the stored bytes; on success it holds the original bytes.
// On failure the reason is logged with `label` (the entry's name), the image
// is emptied and the answer is false.
bool DecodeEntry(TMemoryFile& image, const TEntryCoding& coding, const std::string& label);

// Inflates a chunk's stored bytes into exactly its raw size, the one rule
// of every reader of chunks: a chunk that does not inflate, or inflates to
// fewer bytes than its header says, is corrupt. False, with the reason
// (naming the chunk's header at `offset`) in `why`.
bool InflateChunk(const uint8_t* stored, uint32_t storedSize, uint8_t* target, uint32_t rawSize, uint64_t offset,
                  std::string& why);

// The headers of a chunked entry's stored bytes, taken one by one under
// the rules that every reader of chunks holds them to. It must never pass a
// header that the decoding then refuses: a header cut short, a chunk that
// stores more than zlib makes of a piece or runs past the entry, a raw size
// past the piece or past what its stored bytes can inflate to. The end
// record, or the entry's end right after a chunk, ends the chunks.
class TChunkHeaders {
 public:
  // `length`: the entry's stored bytes, from the first header on.
  explicit TChunkHeaders(uint64_t length) : length_(length) {}

  // Takes the header at Offset(), `got` of whose bytes could be read (fewer
  // than a header only at the entry's end). True for a chunk; false at the
  // end or at a corrupt header (IsCorrupt).
  bool Take(const uint8_t* header, uint64_t got);
  // Where the next header starts; after a chunk, past its stored bytes.
  uint64_t Offset() const { return next_; }
  // The chunk taken: its header's offset, its stored and raw sizes.
  uint64_t ChunkOffset() const { return chunk_; }
  uint32_t StoredSize() const { return storedSize_; }
  uint32_t RawSize() const { return rawSize_; }
  bool IsCorrupt() const { return !why_.empty(); }
  // What is wrong with the corrupt header, naming its offset.
  const std::string& Why() const { return why_; }

 private:
  bool Corrupt(std::string why);

  uint64_t length_;
  uint64_t next_ = 0;
  uint64_t chunk_ = 0;
  uint32_t storedSize_ = 0;
  uint32_t rawSize_ = 0;
  std::string why_;
};

// The length the entry behind the read window decodes to, as its headers
// announce it, found without decoding: the raw sizes of its chunks summed
// from their headers, the source length of a whole zlib stream, else the
// bytes left in the window. The window is read from its place and put back
// there. False, with the reason in `why`, for chunk headers that the
// decoding refuses.
bool AnnouncedEntryLength(TFile& window, uint64_t& length, std::string& why);
