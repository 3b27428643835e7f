// Reads of big-endian integers from byte buffers, as the container format
// and the picture headers store them.
#pragma once

#include <cstdint>

// First byte most significant.
constexpr uint32_t ReadU32BE(const uint8_t* bytes) {
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}
