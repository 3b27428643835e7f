// Project stream files: magic detection and version ranges.
#include "baselib/kpffile.h"

// Peeks for the binary magic, and answers version ranges from the write version while writing,
// else from the read version.
void TKpfFile::DetectBinary() {
  if (binary_) return;
  static constexpr uint8_t kMagic[4] = {'K', 'B', 'I', 'N'};
  int read = 0;
  bool matches = true;
  for (; read < 4; ++read) {
    uint8_t byte = 0;
    if (!ReadU8(byte)) break;
    if (byte != kMagic[read]) matches = false;
  }
  binary_ = matches && read == 4;
  // Steps back by the bytes actually read, so nothing is consumed.
  if (IsOpen()) Seek(-read, 1);
}

bool TKpfFile::IsVersionInRange(int32_t from, int32_t to) const {
  const int32_t version = GetOpenMode() == kWriting ? writeVersion_ : readVersion_;
  return version >= from && (to == -1 || version < to);
}
