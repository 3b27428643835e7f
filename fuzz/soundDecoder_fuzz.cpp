// Fuzzes the sound decoders: the Ogg sniff, vorbisfile and opusfile over
// memory, FFmpeg's demuxers and decoders behind our I/O callbacks, the
// conversion, seeks and rewinds.
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "mmedialib/soundDecoder.h"
#include "quiet_log.h"

namespace {

// Enough output to pass a few packets of any format, little enough to keep
// each run short.
constexpr int kMaxBytes = 1 << 20;

void ReadSome(soundengine::TSoundDecoder& decoder, std::vector<uint8_t>& block, int limit) {
  for (int total = 0; total < limit;) {
    const int got = decoder.Read(block.data(), static_cast<int>(block.size()));
    if (got <= 0) break;
    total += got;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  av_log_set_level(AV_LOG_QUIET);
  auto decoder = soundengine::OpenSoundDecoder(data, size, "fuzz");
  if (!decoder) return 0;
  std::vector<uint8_t> block(16384);
  ReadSome(*decoder, block, kMaxBytes);
  decoder->GetLengthMs();
  decoder->GetPositionMs();
  decoder->Seek(size > 0 ? data[0] * 40 : 0);
  ReadSome(*decoder, block, kMaxBytes / 8);
  decoder->Rewind();
  ReadSome(*decoder, block, kMaxBytes / 8);
  return 0;
}
