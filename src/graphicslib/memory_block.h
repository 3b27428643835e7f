// A block of pixel memory owned by its creator: the renderer's scratch block
// that every picture decodes into, its light-map and capture blocks, and each
// preloader's block. Pictures borrow a block and never free it.
#pragma once

#include <cstdint>
#include <memory>

class TMemoryBlock {
 public:
  TMemoryBlock() = default;
  TMemoryBlock(const TMemoryBlock&) = delete;
  TMemoryBlock& operator=(const TMemoryBlock&) = delete;

  // Largest block we hand out: sizes travel as int32 through the picture code.
  static constexpr int64_t kMaxBytes = INT32_MAX;

  // Bytes for a size given in KB by a game setting; a setting below 1 means
  // the default. Computed in 64 bits so a huge setting cannot wrap.
  static int64_t BytesFromKB(int64_t kilobytes, int64_t defaultKilobytes);

  // Replaces the block's bytes with a new block of the given size. A size
  // outside 1..kMaxBytes or a failed allocation logs an error naming the
  // label and answers false, leaving the block empty; callers at start-up
  // must stop on false.
  bool Allocate(int64_t bytes, const char* label);
  void Free();

  uint8_t* Data() const { return bytes_.get(); }
  int32_t Size() const { return size_; }
  bool IsEmpty() const { return !bytes_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  int32_t size_ = 0;
};
