// Writes one container entry in the encoding its flags ask for: plain copy,
// whole-file zlib, chunked zlib, each optionally scrambled, the head scramble
// and the picture-header scramble. Buffers and disk files are encoded alike.
#pragma once

#include <cstdint>
#include <string>

class TFile;

// Where an entry's source bytes come from.
class TEntrySource {
 public:
  virtual ~TEntrySource() = default;
  // Up to n bytes; 0 at the end, -1 on a read error.
  virtual int64_t Read(uint8_t* target, int64_t n) = 0;
  // The whole remaining size as known before reading (for whole-file zlib).
  virtual int64_t Size() const = 0;
};

class TMemoryEntrySource : public TEntrySource {
 public:
  TMemoryEntrySource(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}
  int64_t Read(uint8_t* target, int64_t n) override;
  int64_t Size() const override { return static_cast<int64_t>(size_ - position_); }

 private:
  const uint8_t* data_;
  uint64_t size_;
  uint64_t position_ = 0;
};

class TFileEntrySource : public TEntrySource {
 public:
  explicit TFileEntrySource(TFile& file) : file_(file) {}
  int64_t Read(uint8_t* target, int64_t n) override;
  int64_t Size() const override;

 private:
  TFile& file_;
};

struct TEncodedEntry {
  uint32_t flags = 0;         // the flags as applied (steps that could not apply are cleared)
  uint32_t storedLength = 0;  // bytes written
  uint32_t sourceLength = 0;  // bytes taken from the source
};

// Encodes the source into `out` at its current position. `headerKey` is the
// entry's base name, the password of the picture-header scramble. On failure
// nothing of the entry stays in `out`: it is cut back to where the entry
// began, so later entries keep their offsets. Failures are logged.
bool EncodeEntry(TFile& out, TEntrySource& source, const std::string& password, const std::string& headerKey,
                 uint32_t flags, TEncodedEntry& result);
