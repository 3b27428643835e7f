// Undoing the framing of an XML project stream: the chunked form (8-byte
// big-endian headers, each chunk a zlib stream, optionally scrambled) and
// the plain form (optionally scrambled), appended to a text buffer. The
// messages name the stream and the offset where it broke.
#pragma once

#include "baselib/composedentry.h"

#include <cstdint>
#include <string>

class TFile;
class TMemoryBuffer;

// Where the stream's bytes come from: a file window or memory.
class TStreamSource {
 public:
  virtual ~TStreamSource() = default;
  // Up to n bytes; fewer only at the end.
  virtual int64_t Read(void* target, int64_t n) = 0;
  // The bytes left, or -1 when not known.
  virtual int64_t Remaining() const { return -1; }
};

class TFileStreamSource : public TStreamSource {
 public:
  explicit TFileStreamSource(TFile& file) : file_(file) {}
  int64_t Read(void* target, int64_t n) override;
  int64_t Remaining() const override;

 private:
  TFile& file_;
  int64_t read_ = 0;
};

class TMemoryStreamSource : public TStreamSource {
 public:
  TMemoryStreamSource(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}
  int64_t Read(void* target, int64_t n) override;
  int64_t Remaining() const override { return static_cast<int64_t>(size_ - position_); }

 private:
  const uint8_t* data_;
  uint64_t size_;
  uint64_t position_ = 0;
};

namespace xmlstream {

// The chunk layout is the container entries' own.
inline constexpr uint32_t kPieceSize = kChunkPiece;
inline constexpr uint32_t kMaxStoredChunk = ::kMaxStoredChunk;
inline constexpr uint32_t kEndRecord = kChunkEndMarker;

// Appends the decoded document text to `text`; false (logged) when the
// stream is corrupt.
bool ReadChunked(TStreamSource& source, bool scrambled, const std::string& password, TMemoryBuffer& text,
                 const std::string& name);
bool ReadPlain(TStreamSource& source, bool scrambled, const std::string& password, TMemoryBuffer& text,
               const std::string& name);

}  // namespace xmlstream
