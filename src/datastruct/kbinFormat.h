// The KBIN project stream's vocabulary: its envelope constants, a writer
// that appends little-endian values to the payload and a cursor that takes
// them out again without ever reading past the payload. A cursor that runs
// short stops delivering and remembers where, so a reader checks once per
// record instead of once per value.
#pragma once

#include <cstdint>
#include <cstring>

#include "baselib/membuf.h"
#include "baselib/utf8string.h"

namespace kbin {

inline constexpr char kMagic[4] = {'K', 'B', 'I', 'N'};
inline constexpr uint32_t kEnvelopeSize = 16;
// Begins every table block; written and read over, never checked.
inline constexpr uint32_t kTableMarker = 0x06054AB5;
// The payload buffer starts with room for this much.
inline constexpr uint32_t kInitialPayload = 30 * 1024 * 1024;
// Tree depth of a stream: root, table, object node, field leaf.
inline constexpr int kMaxTreeDepth = 4;

class TWriter {
 public:
  explicit TWriter(TMemoryBuffer& out) : out_(out) {}
  void U8(uint8_t v) { out_.WriteU8(v); }
  void U16(uint16_t v) {
    uint8_t* p = out_.GrowBy(2);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
  void U32(uint32_t v) {
    uint8_t* p = out_.GrowBy(4);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  // The stored bytes, terminator included; the empty text is a size of 0.
  void String(const TUtf8String& text) {
    U32(text.Size());
    if (text.Size()) out_.Append(text.Data(), text.Size());
  }

 private:
  TMemoryBuffer& out_;
};

class TCursor {
 public:
  TCursor(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

  bool Ok() const { return ok_; }
  uint32_t Position() const { return position_; }
  uint32_t Size() const { return size_; }
  uint32_t Remaining() const { return ok_ ? size_ - position_ : 0; }
  // Marks the cursor short; every later read answers 0.
  void Fail() { ok_ = false; }

  uint8_t U8() {
    const uint8_t* p = Take(1);
    return p ? p[0] : 0;
  }
  uint16_t U16() {
    const uint8_t* p = Take(2);
    return p ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
  }
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return p ? (uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24)) : 0;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // Moves to a position inside the payload; past its end the cursor is
  // short.
  void SeekTo(uint32_t position) {
    if (position > size_) ok_ = false;
    if (ok_) position_ = position;
  }
  float F32() {
    uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  void String(TUtf8String& text) {
    const uint32_t size = U32();
    const uint8_t* p = Take(size);
    if (!p || size == 0) {
      text.Clear();
      return;
    }
    const char* begin = reinterpret_cast<const char*>(p);
    text.AssignRange(begin, begin + size);
  }
  // Moves past n bytes; past the end the cursor is short.
  void Skip(uint32_t n) { Take(n); }
  // A list count whose elements take at least elementSize bytes each: a
  // count that the remaining bytes cannot hold marks the cursor short, so
  // nothing is ever sized by a corrupt count.
  uint32_t Count(uint32_t elementSize) {
    const uint32_t n = U32();
    if (ok_ && elementSize && n > Remaining() / elementSize) {
      ok_ = false;
      return 0;
    }
    return ok_ ? n : 0;
  }

 private:
  const uint8_t* Take(uint32_t n) {
    if (!ok_ || n > size_ - position_) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = data_ + position_;
    position_ += n;
    return p;
  }

  const uint8_t* data_;
  uint32_t size_;
  uint32_t position_ = 0;
  bool ok_ = true;
};

}  // namespace kbin
