// opusfile over the file's bytes. Stereo sounds are read as stereo whatever
// a later link of a chained file holds (opusfile downmixes); a mono sound
// ends at a link that is not mono, since its output format is fixed.
#include "mmedialib/opusDecoder.h"

#include <opusfile.h>

#include "baselib/log.h"

namespace soundengine {

TOpusDecoder::TOpusDecoder(OggOpusFile* file, std::string name) : file_(file), name_(std::move(name)) {
  channels_ = op_channel_count(file, -1);
  sampleRate_ = kOpusRate;
}

TOpusDecoder::~TOpusDecoder() { op_free(file_); }

std::unique_ptr<TSoundDecoder> TOpusDecoder::Open(const uint8_t* data, size_t size, const std::string& name) {
  int error = 0;
  OggOpusFile* file = op_open_memory(data, size, &error);
  if (!file) {
    LOG_ERR("Ogg/Opus failed");
    return nullptr;
  }
  const int channels = op_channel_count(file, -1);
  if (channels < 1 || channels > 2) {
    LOG_ERR("File contained more channels than we support (%d).", channels);
    op_free(file);
    return nullptr;
  }
  return std::unique_ptr<TSoundDecoder>(new TOpusDecoder(file, name));
}

int TOpusDecoder::Read(uint8_t* out, int bytes) {
  const int frameBytes = GetFrameBytes();
  bytes -= bytes % frameBytes;
  int filled = 0;
  int errorsInARow = 0;
  while (filled < bytes && !stopped_) {
    // The buffer is 16-bit aligned: the engine's blocks are, and every
    // advance is a whole number of frames.
    auto* samples = reinterpret_cast<opus_int16*>(out + filled);
    const int room = (bytes - filled) / 2;
    int link = 0;
    const int frames = channels_ == 2 ? op_read_stereo(file_, samples, room) : op_read(file_, samples, room, &link);
    if (frames == 0) break;
    if (frames < 0) {
      if (errorsInARow == 0) LOG_ERR("Ogg/Opus decode error: Error %d ()", frames);
      if (++errorsInARow >= kMaxDecodeErrorsInARow) stopped_ = true;
      continue;
    }
    if (channels_ == 1 && op_channel_count(file_, link) != 1) {
      LOG_WARN("A later part of '%s' is not mono; the sound ends there", name_.c_str());
      stopped_ = true;
      break;
    }
    errorsInARow = 0;
    filled += frames * frameBytes;
  }
  return filled;
}

bool TOpusDecoder::Rewind() {
  stopped_ = false;
  return op_pcm_seek(file_, 0) == 0;
}

bool TOpusDecoder::Seek(int64_t ms) {
  stopped_ = false;
  int64_t sample = ms < 0 ? 0 : ms / 1000 * kOpusRate;
  const ogg_int64_t total = op_pcm_total(file_, -1);
  // At or past the end there is nothing more to hear.
  if (total >= 0 && sample >= total) {
    stopped_ = true;
    return true;
  }
  return op_pcm_seek(file_, sample) == 0;
}

int64_t TOpusDecoder::GetPositionMs() const {
  const ogg_int64_t sample = op_pcm_tell(file_);
  return sample < 0 ? 0 : sample * 1000 / kOpusRate;
}

int64_t TOpusDecoder::GetLengthMs() const {
  const ogg_int64_t total = op_pcm_total(file_, -1);
  return total < 0 ? -1 : total * 1000 / kOpusRate;
}

}  // namespace soundengine
