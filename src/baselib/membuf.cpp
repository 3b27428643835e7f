// Growable byte buffer: growth, big-endian writers, zlib and scrambling.
#include "baselib/membuf.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "baselib/log.h"
#include "baselib/scramblekey.h"

namespace {

// A request for zero bytes still allocates one byte, so the buffer holds storage and the `!data_`
// checks elsewhere mean only "nothing allocated yet". A failure throws std::bad_alloc.
std::unique_ptr<uint8_t[]> AllocateBytes(uint32_t n) {
  return std::unique_ptr<uint8_t[]>(new uint8_t[n > 0 ? n : 1]);
}

// Answers null instead of throwing. RunZlib turns a null destination into Z_MEM_ERROR, so a
// compression that finds no memory ends as a logged false, not an exception.
std::unique_ptr<uint8_t[]> TryAllocateBytes(uint32_t n) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n > 0 ? n : 1]);
}

// zlib's compress and uncompress share this signature.
using TZlibCall = int (*)(Bytef* dest, uLongf* destLength, const Bytef* source, uLong sourceLength);

bool RunZlib(TZlibCall call, const char* what, const uint8_t* source, uint32_t sourceLength, uint8_t* dest,
             uint32_t& destLength) {
  // A buffer that never allocated has a null source with length 0; zlib then gets this one-byte
  // placeholder instead of a null pointer.
  static const uint8_t kNothing = 0;
  uLongf length = destLength;
  const int result = dest ? call(dest, &length, source ? source : &kNothing, sourceLength) : Z_MEM_ERROR;
  if (result != Z_OK) {
    LOG_ERR("TMemoryBuffer::%s failed (srclen: %d, destlen: %d)", what, static_cast<int>(sourceLength),
            static_cast<int>(length));
    return false;
  }
  destLength = static_cast<uint32_t>(length);
  return true;
}

}  // namespace

TMemoryBuffer::TMemoryBuffer(TMemoryBuffer&& other) noexcept
    : data_(std::move(other.data_)), size_(other.size_), capacity_(other.capacity_) {
  // The moved-from buffer is left empty, with size and capacity zero to match its null storage.
  other.size_ = other.capacity_ = 0;
}

TMemoryBuffer& TMemoryBuffer::operator=(TMemoryBuffer&& other) noexcept {
  if (this != &other) {
    data_ = std::move(other.data_);
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

void TMemoryBuffer::Free() {
  data_.reset();
  size_ = capacity_ = 0;
}

void TMemoryBuffer::Clear(uint32_t n) {
  size_ = 0;
  // Storage that is already large enough is kept. Otherwise the old bytes are discarded, not
  // copied, because the size is now zero.
  if (data_ && n <= capacity_) return;
  data_.reset();
  data_ = AllocateBytes(n);
  capacity_ = n;
}

void TMemoryBuffer::Reserve(uint32_t n) {
  // Growing goes through Clear, so the contents are lost. Grow, by contrast, copies them.
  if (data_ && n <= capacity_) return;
  Clear(n);
}

void TMemoryBuffer::ReplaceStorage(std::unique_ptr<uint8_t[]> data, uint32_t size, uint32_t capacity) {
  data_ = std::move(data);
  size_ = size;
  capacity_ = capacity;
}

void TMemoryBuffer::Grow(uint32_t extra) {
  // A fixed step alone makes a long stream quadratic in copies; growing by
  // half the size once that exceeds the step keeps appends amortised.
  // Sizes are 32-bit: a buffer that cannot grow fails like any allocation.
  if (uint64_t(size_) + extra > kMaxSize) throw std::bad_alloc();
  // Example: at 10 MiB the step is max(4 MiB, 5 MiB) = 5 MiB, so appending 100 bytes allocates 15
  // MiB + 100. At 1 KiB the step is the 4 MiB floor.
  const uint64_t step = std::max<uint64_t>(kGrowthStep, size_ / 2);
  // The check against kMaxSize already ensures size plus extra fits, so only the added step can be
  // cut down by this clamp.
  const uint64_t wanted = std::min<uint64_t>(uint64_t(size_) + extra + step, UINT32_MAX);
  auto block = AllocateBytes(static_cast<uint32_t>(wanted));
  if (size_ > 0) std::memcpy(block.get(), data_.get(), size_);
  ReplaceStorage(std::move(block), size_, static_cast<uint32_t>(wanted));
}

TMemoryBuffer& TMemoryBuffer::WriteU8(uint8_t v) {
  // Grow(0) adds one growth step of room, so most later writes need no reallocation.
  if (!data_ || size_ >= capacity_) Grow(0);
  data_[size_++] = v;
  return *this;
}

// The multi-byte writers grow one step early, when their bytes would exactly
// fill the storage; a spare byte or two costs nothing.
TMemoryBuffer& TMemoryBuffer::WriteU16BE(uint16_t v) {
  if (!data_ || uint64_t(size_) + 2 >= capacity_) Grow(0);
  data_[size_++] = static_cast<uint8_t>(v >> 8);
  data_[size_++] = static_cast<uint8_t>(v);
  return *this;
}

TMemoryBuffer& TMemoryBuffer::WriteU32BE(uint32_t v) {
  // The sum is taken in 64 bits so that a size near UINT32_MAX cannot wrap and skip growth.
  if (!data_ || uint64_t(size_) + 4 >= capacity_) Grow(0);
  data_[size_++] = static_cast<uint8_t>(v >> 24);
  data_[size_++] = static_cast<uint8_t>(v >> 16);
  data_[size_++] = static_cast<uint8_t>(v >> 8);
  data_[size_++] = static_cast<uint8_t>(v);
  return *this;
}

uint32_t TMemoryBuffer::Append(const void* src, uint32_t n) {
  // Grow(n) leaves room for n plus one step, so the copy below always fits.
  if (!data_ || uint64_t(size_) + n > capacity_) Grow(n);
  if (n > 0) std::memcpy(data_.get() + size_, src, n);
  size_ += n;
  return n;
}

uint8_t* TMemoryBuffer::GrowBy(uint32_t n) {
  if (!data_ || uint64_t(size_) + n > capacity_) Grow(n);
  // The pointer stays valid only until the next write that grows, since Grow replaces the whole
  // block.
  uint8_t* start = data_.get() + size_;
  size_ += n;
  return start;
}

void TMemoryBuffer::AppendCString(const char* text) {
  if (text) Append(text, static_cast<uint32_t>(std::strlen(text)));
}

void TMemoryBuffer::AppendString(std::string_view utf8) { Append(utf8.data(), static_cast<uint32_t>(utf8.size())); }

void TMemoryBuffer::AppendPath(const std::filesystem::path& name) {
  // The path is made absolute from the working directory and stripped of "." and ".." segments,
  // then written in its native string form.
  AppendString(std::filesystem::absolute(name).lexically_normal().string());
}

void TMemoryBuffer::WriteStringU16(std::string_view utf8) {
  // A 70000-byte text writes the length 65535 and only its first 65535 bytes.
  const uint16_t length = static_cast<uint16_t>(std::min<size_t>(utf8.size(), 0xFFFF));
  WriteU16BE(length);
  Append(utf8.data(), length);
}

bool CompressBytes(const uint8_t* source, uint32_t sourceLength, uint8_t* dest, uint32_t& destLength) {
  return RunZlib(compress, "Compress", source, sourceLength, dest, destLength);
}

bool UncompressBytes(const uint8_t* source, uint32_t sourceLength, uint8_t* dest, uint32_t& destLength) {
  // The message's spelling is the one log readers search for.
  return RunZlib(uncompress, "Deompress", source, sourceLength, dest, destLength);
}

bool TMemoryBuffer::Compress() { return CompressInPlace(false); }

bool TMemoryBuffer::CompressIfSmaller() { return CompressInPlace(true); }

bool TMemoryBuffer::CompressInPlace(bool onlyIfSmaller) {
  // compressBound is zlib's worst-case output length. The new block keeps it as its capacity,
  // while the size becomes the actual stream length.
  const uint32_t bound = static_cast<uint32_t>(compressBound(size_));
  auto destination = TryAllocateBytes(bound);
  uint32_t length = bound;
  if (!CompressBytes(data_.get(), size_, destination.get(), length)) return false;
  // When the stream is not shorter, the new block is freed as it leaves scope and the original
  // contents stay as they were.
  if (onlyIfSmaller && length >= size_) return false;
  ReplaceStorage(std::move(destination), length, bound);
  return true;
}

bool TMemoryBuffer::Uncompress(uint32_t expected) {
  auto destination = TryAllocateBytes(expected);
  uint32_t length = expected;
  if (!UncompressBytes(data_.get(), size_, destination.get(), length)) return false;
  // The capacity becomes `expected`. The size is the length zlib produced, which may be less.
  ReplaceStorage(std::move(destination), length, expected);
  return true;
}

bool TMemoryBuffer::Scramble(std::string_view password, int* counter) {
  TScrambleKey key(password);
  int position = counter ? *counter : 0;
  // With a counter, the key position carries over from the previous piece. An empty password
  // leaves the bytes and the position unchanged.
  position = key.Apply(data_.get(), size_, position);
  if (counter) *counter = position;
  return true;
}
