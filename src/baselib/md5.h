// MD5 digests (RFC 1321). The scrambling step turns a password into its key
// through the digest's text form, 32 lower-case hexadecimal characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct md5_ctx;

class TMd5 {
 public:
  static constexpr size_t kDigestSize = 16;
  using TDigest = std::array<uint8_t, kDigestSize>;

  TMd5();
  ~TMd5();
  TMd5(const TMd5&) = delete;
  TMd5& operator=(const TMd5&) = delete;

  void Update(const void* bytes, size_t count);
  // Pads, answers the digest and starts over with a fresh state.
  TDigest Final();

 private:
  std::unique_ptr<md5_ctx> context_;
};

// The digest as 32 lower-case hexadecimal digits in digest order.
std::string Md5DigestToHex(const TMd5::TDigest& digest);
std::string Md5HexOfBuffer(const void* bytes, size_t count);
// Empty when the file cannot be opened or read.
std::string Md5HexOfFile(const std::string& path);
