// Allocation of pixel memory blocks with sizes checked before allocating.
#include "graphicslib/memory_block.h"

#include <new>

#include "baselib/log.h"

// Turns KB settings into byte counts and owns one heap block sized from them. Allocate frees the
// old block first, so a failed call leaves the block empty. A setting above INT64_MAX / 1024
// saturates to INT64_MAX, which Allocate then rejects as above kMaxBytes.
int64_t TMemoryBlock::BytesFromKB(int64_t kilobytes, int64_t defaultKilobytes) {
  if (kilobytes < 1) kilobytes = defaultKilobytes;
  if (kilobytes > INT64_MAX / 1024) return INT64_MAX;
  return kilobytes * 1024;
}

bool TMemoryBlock::Allocate(int64_t bytes, const char* label) {
  Free();
  if (bytes < 1 || bytes > kMaxBytes) {
    LOG_ERR("Cannot allocate the memory block \"%s\": %lld KB is outside the supported range of 1 to %lld KB.",
            label, static_cast<long long>(bytes / 1024), static_cast<long long>(kMaxBytes / 1024));
    return false;
  }
  // With std::nothrow an exhausted heap gives a null pointer, reported below, instead of an
  // exception.
  bytes_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
  if (!bytes_) {
    LOG_ERR("Cannot allocate the memory block \"%s\" of %lld KB. Please lower the memory size in the project "
            "settings or free memory.",
            label, static_cast<long long>(bytes / 1024));
    return false;
  }
  // Exact, since the range check keeps bytes at or below INT32_MAX.
  size_ = static_cast<int32_t>(bytes);
  return true;
}

void TMemoryBlock::Free() {
  bytes_.reset();
  size_ = 0;
}
