// Test helper: container files and chunked entries built byte by byte, for
// inputs that no writer makes (damaged directories, chunks whose headers
// say what their data does not hold).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/membuf.h"

inline void PutU32BE(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// vector::insert of a growing byte vector trips a false GCC 12 bounds warning.
inline void AppendBytes(std::vector<uint8_t>& to, const uint8_t* from, size_t n) {
  const size_t at = to.size();
  to.resize(at + n);
  if (n) std::memcpy(to.data() + at, from, n);
}

// A container file of these directory records ({offset in the data,
// stored length, source length, flags}) and data.
inline std::vector<uint8_t> RawContainer(uint32_t count, const std::vector<std::array<uint32_t, 4>>& records,
                                         const std::vector<uint8_t>& data, const std::string& password,
                                         const char* start = "HDR", const char* end = "END") {
  TMemoryBuffer directory;
  directory.Append(start, 3);
  for (const auto& r : records) directory.WriteU32BE(r[0]).WriteU32BE(r[1]).WriteU32BE(r[2]).WriteU32BE(r[3]);
  directory.Append(end, 3);
  directory.Scramble(password);
  std::vector<uint8_t> bytes = {'K', 'E', 'S', '3', 0, 0, 0, 0};
  PutU32BE(bytes, 4, count);
  AppendBytes(bytes, directory.GetData(), directory.GetSize());
  AppendBytes(bytes, data.data(), data.size());
  return bytes;
}

// One chunk of a chunked entry: its header of these sizes, then `body`, and
// the end record after it when `end`.
inline std::vector<uint8_t> ChunkBytes(uint32_t rawSize, uint32_t storedSize, const std::vector<uint8_t>& body,
                                       bool end) {
  std::vector<uint8_t> bytes(8);
  PutU32BE(bytes, 0, rawSize);
  PutU32BE(bytes, 4, storedSize);
  AppendBytes(bytes, body.data(), body.size());
  static const uint8_t kEnd[8] = {0xFF, 0xEE, 0xFF, 0xEE, 0, 0, 0, 0};
  if (end) AppendBytes(bytes, kEnd, 8);
  return bytes;
}
