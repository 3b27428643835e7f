// Reading, seeking and telling for the Ogg decoders over their libraries'
// sample-based calls.
#include "mmedialib/oggDecoder.h"

#include "baselib/log.h"

namespace soundengine {

int TOggDecoder::Read(uint8_t* out, int bytes) {
  const int frameBytes = GetFrameBytes();
  // Only whole frames are asked for: with stereo frames of 4 bytes, 1027 becomes 1024.
  bytes -= bytes % frameBytes;
  int filled = 0;
  int errorsInARow = 0;
  while (filled < bytes && !stopped_) {
    bool otherFormat = false;
    const long got = DecodeSome(out + filled, bytes - filled, otherFormat);
    // DecodeSome answering 0 ends this read with less than asked, which tells the caller the data
    // has ended.
    if (got == 0) break;
    if (got < 0) {
      if (errorsInARow == 0) LOG_ERR("%s decode error: Error %ld ()", library_.c_str(), got);
      // A failed call writes nothing. After kMaxDecodeErrorsInARow failures in a row, stopped_
      // ends this read and every later one until Rewind or Seek. Only the first failure of a run
      // is logged.
      if (++errorsInARow >= kMaxDecodeErrorsInARow) stopped_ = true;
      continue;
    }
    if (otherFormat) {
      // The output format is fixed once the sound plays.
      LOG_WARN("A later part of '%s' has other channels or another rate; the sound ends there", name_.c_str());
      stopped_ = true;
      break;
    }
    errorsInARow = 0;
    filled += static_cast<int>(got);
  }
  return filled - filled % frameBytes;
}

bool TOggDecoder::Rewind() {
  stopped_ = false;
  return SeekToSample(0);
}

bool TOggDecoder::Seek(int64_t ms) {
  stopped_ = false;
  // Integer division drops to the whole second first. For example, 2500 ms at 48000 Hz gives 2 *
  // 48000 = 96000 samples.
  const int64_t sample = ms < 0 ? 0 : ms / 1000 * sampleRate_;
  const int64_t total = TotalSamples();
  if (total >= 0 && sample >= total) {
    stopped_ = true;
    return true;
  }
  return SeekToSample(sample);
}

int64_t TOggDecoder::GetPositionMs() const {
  const int64_t sample = TellSample();
  // A negative answer from TellSample counts as position 0.
  return sample < 0 ? 0 : sample * 1000 / sampleRate_;
}

int64_t TOggDecoder::GetLengthMs() const {
  const int64_t total = TotalSamples();
  // For example, 96000 samples at 48000 Hz give 2000 ms.
  return total < 0 ? -1 : total * 1000 / sampleRate_;
}

}  // namespace soundengine
