// Container directories and entry decoding on arbitrary bytes. The first
// byte picks the road: even, the rest is a container file read with an empty
// directory password (so mutations reach the records) and every entry is
// decoded; odd, the rest is one entry's flags, source length and stored
// bytes, decoded with a password.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "baselib/byteorder.h"
#include "baselib/composedfile.h"
#include "baselib/entrydecoder.h"
#include "baselib/memfile.h"
#include "quiet_log.h"
#include "scratch_file.h"

namespace {

const std::filesystem::path& ScratchFile() {
  static const TFuzzScratchFile file("ks-fuzz-container-", "");
  return file.Path();
}

void ReadContainer(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
  if (!file) return;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  TComposedFile container;
  if (!container.Open(ScratchFile(), std::string(), -1)) return;
  for (int i = 0; i < container.GetEntryCount() && i < 64; ++i) {
    TMemoryFile image;
    container.GetMemoryFile(image, "dir/pic.png#k#-01#00000#", i);
  }
}

void DecodeOne(const uint8_t* data, size_t size) {
  if (size < 5) return;
  TEntryCoding coding{data[0] & 0x1Fu, ReadU32BE(data + 1), "FuzzPassword1", "pic"};
  TMemoryFile image;
  if (!image.Reserve(static_cast<int32_t>(size - 5))) return;
  if (size > 5) std::memcpy(image.Data(), data + 5, size - 5);
  DecodeEntry(image, coding, "fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  if (size < 1) return 0;
  if (data[0] & 1)
    DecodeOne(data + 1, size - 1);
  else
    ReadContainer(data + 1, size - 1);
  return 0;
}
