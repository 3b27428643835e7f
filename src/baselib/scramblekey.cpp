// Key derivation and the XOR loop. The loop works on whole 16-byte blocks
// with the key rotated to the starting position, so the compiler turns it
// into vector code; entries of many MiB are unscrambled on every load.
#include "baselib/scramblekey.h"

#include <cstring>

#include "baselib/md5.h"

TScrambleKey::TScrambleKey(std::string_view password) {
  if (password.empty()) return;
  // The key is the text of the digest, not the digest: its first 16
  // lower-case hex characters.
  const std::string hex = Md5HexOfBuffer(password.data(), password.size());
  std::memcpy(key_.data(), hex.data(), kKeyLength);
  empty_ = false;
}

int TScrambleKey::Apply(uint8_t* data, size_t n, int position) const {
  if (empty_ || n == 0) return position;
  const int start = position % kKeyLength;
  uint8_t rotated[kKeyLength];
  for (int i = 0; i < kKeyLength; ++i) rotated[i] = key_[(start + i) % kKeyLength];

  size_t i = 0;
  for (; i + kKeyLength <= n; i += kKeyLength)
    for (int j = 0; j < kKeyLength; ++j) data[i + j] ^= rotated[j];
  for (int j = 0; i < n; ++i, ++j) data[i] ^= rotated[j];
  // Positions run 1..16 after a byte: the stored counter is "next index + 1
  // wrapped", which callers persist between pieces.
  return static_cast<int>((start + n - 1) % kKeyLength) + 1;
}
