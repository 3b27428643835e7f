// A growable byte buffer for assembling and transforming streams: container
// headers and entries, the project streams and their compressed chunks. Its
// integer writers are big-endian, as the container format wants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

class TMemoryBuffer {
 public:
  // Growth step: appends reserve at least this much beyond what they need.
  static constexpr uint32_t kGrowthStep = 4 * 1024 * 1024;
  // The most bytes a buffer grows to hold: sizes are 32-bit, and the
  // multi-byte writers grow a few bytes early. Asked to grow past it, a
  // buffer throws std::bad_alloc, as an allocation that fails does; readers
  // refuse a stream that would pass it before they grow a buffer for it.
  static constexpr uint32_t kMaxSize = UINT32_MAX - 4;

  TMemoryBuffer() = default;
  TMemoryBuffer(const TMemoryBuffer&) = delete;
  TMemoryBuffer& operator=(const TMemoryBuffer&) = delete;
  TMemoryBuffer(TMemoryBuffer&&) noexcept;
  TMemoryBuffer& operator=(TMemoryBuffer&&) noexcept;
  ~TMemoryBuffer() = default;

  void Free();
  uint8_t* GetData() { return data_.get(); }
  const uint8_t* GetData() const { return data_.get(); }
  uint32_t GetSize() const { return size_; }
  uint32_t GetCapacity() const { return capacity_; }

  // Size 0, storage kept.
  void Rewind() { size_ = 0; }
  // Size 0 with room for at least n bytes.
  void Clear(uint32_t n);
  // Room for n bytes; when the storage is too small the contents are dropped.
  void Reserve(uint32_t n);
  // Appends n uninitialised bytes and answers where they start, for
  // readers that fill the buffer directly.
  uint8_t* GrowBy(uint32_t n);
  // Drops bytes from the end (n must not exceed the size).
  void Truncate(uint32_t n) {
    if (n < size_) size_ = n;
  }

  TMemoryBuffer& WriteU8(uint8_t v);
  TMemoryBuffer& WriteU16BE(uint16_t v);
  TMemoryBuffer& WriteU32BE(uint32_t v);
  // Appends n bytes (src must not point into this buffer); answers n.
  uint32_t Append(const void* src, uint32_t n);
  void AppendCString(const char* text);
  // UTF-8 text, without terminator or length.
  void AppendString(std::string_view utf8);
  void AppendPath(const std::filesystem::path& name);
  // The UTF-8 byte length as u16 BE, then the bytes (texts longer than
  // 65535 bytes are cut there, so the length always matches the bytes).
  void WriteStringU16(std::string_view utf8);

  // Replaces the contents by their zlib stream; false (logged, contents kept)
  // on failure.
  bool Compress();
  // The same only when the zlib stream is shorter than the contents;
  // answers whether the contents were replaced.
  bool CompressIfSmaller();
  // Replaces the contents by their decompression, which must fit in
  // `expected` bytes; false (logged, contents kept) on failure.
  bool Uncompress(uint32_t expected);

  // XORs every byte with the key stream of the password; `counter` carries
  // the key position between pieces of one stream. Always true.
  bool Scramble(std::string_view password, int* counter = nullptr);
  bool ScrambleWith(std::string_view password, int* counter = nullptr) { return Scramble(password, counter); }

 private:
  // Replaces the storage by a larger block with room for `extra` more bytes.
  void Grow(uint32_t extra);
  void ReplaceStorage(std::unique_ptr<uint8_t[]> data, uint32_t size, uint32_t capacity);
  // Compress; with onlyIfSmaller the contents stay when their stream is not
  // shorter than they are.
  bool CompressInPlace(bool onlyIfSmaller);

  std::unique_ptr<uint8_t[]> data_;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

// zlib's one-call compression and decompression between raw blocks, with the
// buffer's failure messages. `destLength` carries the room in and the length
// produced out.
bool CompressBytes(const uint8_t* source, uint32_t sourceLength, uint8_t* dest, uint32_t& destLength);
bool UncompressBytes(const uint8_t* source, uint32_t sourceLength, uint8_t* dest, uint32_t& destLength);
