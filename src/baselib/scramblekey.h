// The password scrambling step shared by container directories and entries,
// project streams, picture headers and movie heads: a 16-byte key stream,
// derived from the password, XORed over the bytes. Applying it twice from the
// same key position restores the bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class TScrambleKey {
 public:
  static constexpr int kKeyLength = 16;

  // The key of a UTF-8 password: the character codes of the first 16 hex
  // digits of the password's MD5 digest. An empty password gives no key.
  explicit TScrambleKey(std::string_view password);

  // XORs n bytes with the key stream starting at key position `position`
  // (0 to 16, as stored by callers that scramble a stream piecewise) and
  // answers the position after the last byte. Without a key nothing changes
  // and the position is answered unchanged.
  int Apply(uint8_t* data, size_t n, int position = 0) const;

 private:
  std::array<uint8_t, kKeyLength> key_{};
  bool empty_ = true;
};
