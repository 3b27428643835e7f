// Signed 24-bit integers. Object ids, orders and revision stamps are all
// 24-bit (the low 24 bits, sign-extended); the object id inside TObjectId is
// also kept in three bytes, least significant first, to keep per-object
// records small.
#pragma once

#include <cstdint>

// The low 24 bits, sign-extended from bit 23.
constexpr int32_t Wrap24(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) << 8) >> 8; }

constexpr int32_t ReadInt24(const uint8_t* bytes) { return Wrap24(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)); }

// Stores the low 24 bits, so values outside -8,388,608 .. 8,388,607 wrap.
constexpr void WriteInt24(uint8_t* bytes, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  bytes[0] = static_cast<uint8_t>(bits);
  bytes[1] = static_cast<uint8_t>(bits >> 8);
  bytes[2] = static_cast<uint8_t>(bits >> 16);
}

// A field of three bytes that reads and writes as an int.
struct TInt24 {
  uint8_t bytes[3] = {0, 0, 0};

  constexpr TInt24() = default;
  constexpr TInt24(int32_t value) { WriteInt24(bytes, value); }  // NOLINT: used as a plain int
  constexpr TInt24& operator=(int32_t value) {
    WriteInt24(bytes, value);
    return *this;
  }
  constexpr operator int32_t() const { return ReadInt24(bytes); }  // NOLINT
};
static_assert(sizeof(TInt24) == 3);

constexpr int32_t kInt24Min = -0x800000;
constexpr int32_t kInt24Max = 0x7FFFFF;
