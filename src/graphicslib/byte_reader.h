// Bounded reading of a byte window for the hand-written decoders: every read
// answers false at the end instead of going past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

class TByteReader {
 public:
  explicit TByteReader(std::span<const uint8_t> bytes, size_t position = 0)
      : bytes_(bytes), position_(position < bytes.size() ? position : bytes.size()) {}

  bool ReadByte(uint8_t& value) {
    if (position_ >= bytes_.size()) return false;
    value = bytes_[position_++];
    return true;
  }
  bool ReadU16LE(uint16_t& value) {
    if (Remaining() < 2) return false;
    value = static_cast<uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return true;
  }
  bool Read(uint8_t* target, size_t count) {
    if (Remaining() < count) return false;
    std::memcpy(target, bytes_.data() + position_, count);
    position_ += count;
    return true;
  }
  bool Skip(size_t count) {
    if (Remaining() < count) return false;
    position_ += count;
    return true;
  }
  size_t Position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_;
};
