// Bounded reads and seeks over a byte block.
#include "mmedialib/memoryCursor.h"

#include <cstdio>
#include <cstring>

size_t TMemoryCursor::Read(void* out, size_t n) {
  if (!data || position >= size) return 0;
  const size_t count = n < Remaining() ? n : Remaining();
  std::memcpy(out, data + position, count);
  position += count;
  return count;
}

bool TMemoryCursor::Seek(int64_t offset, int whence) {
  int64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(position); break;
    case SEEK_END: base = static_cast<int64_t>(size); break;
    default: return false;
  }
  // Both terms stay far below 2^63: sizes are those of a file in memory.
  if (offset < -base || offset > static_cast<int64_t>(size) - base) return false;
  position = static_cast<size_t>(base + offset);
  return true;
}
