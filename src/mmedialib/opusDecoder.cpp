// opusfile over the file's bytes. Stereo sounds are read as stereo whatever
// a later link of a chained file holds (opusfile downmixes); a mono sound
// ends at a link that is not mono.
#include "mmedialib/opusDecoder.h"

#include <opusfile.h>

#include "baselib/log.h"

namespace soundengine {

TOpusDecoder::TOpusDecoder(OggOpusFile* file, const std::string& name) : TOggDecoder("Ogg/Opus", name), file_(file) {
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

long TOpusDecoder::DecodeSome(uint8_t* out, int room, bool& otherFormat) {
  // The buffer is 16-bit aligned: the engine's blocks are, and every
  // advance is a whole number of frames.
  auto* samples = reinterpret_cast<opus_int16*>(out);
  int link = 0;
  const int frames =
      channels_ == 2 ? op_read_stereo(file_, samples, room / 2) : op_read(file_, samples, room / 2, &link);
  if (frames <= 0) return frames;
  otherFormat = channels_ == 1 && op_channel_count(file_, link) != 1;
  return static_cast<long>(frames) * GetFrameBytes();
}

bool TOpusDecoder::SeekToSample(int64_t sample) { return op_pcm_seek(file_, sample) == 0; }

int64_t TOpusDecoder::TellSample() const { return op_pcm_tell(file_); }

int64_t TOpusDecoder::TotalSamples() const { return op_pcm_total(file_, -1); }

}  // namespace soundengine
