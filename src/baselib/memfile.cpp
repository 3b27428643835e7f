// Whole-file images: allocation without initialisation, since every byte is
// about to be overwritten by a file read or a decoder.
#include "baselib/memfile.h"

#include <new>

#include "baselib/log.h"

bool TMemoryFile::Reserve(int32_t n) {
  if (n < 0) {
    Free();
    return false;
  }
  if (buffer_ && n <= allocated_) {
    length_ = n;
    return true;
  }
  Free();
  // At least one byte, so that an empty entry still answers a buffer.
  buffer_.reset(new (std::nothrow) uint8_t[n > 0 ? n : 1]);
  if (!buffer_) return false;
  allocated_ = n;
  length_ = n;
  return true;
}

uint8_t* TMemoryFile::GetBuffer() {
  if (!buffer_) LOG_ERR("Accessing buffer of memory file but buffer does not exist");
  return buffer_.get();
}

const uint8_t* TMemoryFile::GetBuffer() const {
  if (!buffer_) LOG_ERR("Accessing buffer of memory file but buffer does not exist");
  return buffer_.get();
}

void TMemoryFile::Truncate(int32_t n) {
  if (n >= 0 && n < length_) length_ = n;
}

void TMemoryFile::Free() {
  buffer_.reset();
  length_ = 0;
  allocated_ = 0;
}
