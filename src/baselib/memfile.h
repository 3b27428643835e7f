// The complete image of one file or container entry. The container manager
// fills it and hands it to a consumer (sounds, fonts, models) that owns it.
#pragma once

#include <cstdint>
#include <memory>

class TMemoryFile {
 public:
  TMemoryFile() = default;
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;
  TMemoryFile(TMemoryFile&&) noexcept = default;
  TMemoryFile& operator=(TMemoryFile&&) noexcept = default;

  // Makes the image exactly n bytes long (contents not initialised). A larger
  // existing buffer is kept; otherwise a new one is allocated. False, with the
  // image empty, when n is negative or the memory cannot be had.
  bool Reserve(int32_t n);
  // The bytes, or null (logged) when the image is empty.
  uint8_t* GetBuffer();
  const uint8_t* GetBuffer() const;
  // The bytes without the complaint, for callers that test for null anyway.
  uint8_t* Data() { return buffer_.get(); }
  const uint8_t* Data() const { return buffer_.get(); }
  int32_t GetLength() const { return length_; }
  // Shortens the image without giving up the buffer (n must not exceed the length).
  void Truncate(int32_t n);
  void Free();

 private:
  std::unique_ptr<uint8_t[]> buffer_;
  int32_t length_ = 0;
  int32_t allocated_ = 0;
};
