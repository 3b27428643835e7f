// A read position over a sound file held in memory. The Vorbis reader and
// FFmpeg's I/O callbacks both read through it, so both stop at the same
// bounds: nothing is read before the start or past the end.
#pragma once

#include <cstddef>
#include <cstdint>

struct TMemoryCursor {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;

  // Copies up to n bytes from the position on and advances past them.
  size_t Read(void* out, size_t n);
  // whence is SEEK_SET, SEEK_CUR or SEEK_END; false, with the position left
  // alone, when the target lies outside 0..size.
  bool Seek(int64_t offset, int whence);
  size_t Remaining() const { return size - position; }
};
