// vorbisfile over a memory cursor. Every link of a chained file must match
// the first one's channels and rate: the output format is fixed once the
// sound plays, so a link that differs ends the sound.
#include "mmedialib/vorbisDecoder.h"

#include <algorithm>
#include <cstdio>

#include "baselib/log.h"
#include "mmedialib/sampleRates.h"

namespace soundengine {

namespace {

size_t ReadCallback(void* out, size_t size, size_t count, void* source) {
  auto* cursor = static_cast<TMemoryCursor*>(source);
  if (size == 0 || count == 0) return 0;
  // Only whole elements, like fread.
  const size_t elements = std::min(count, cursor->Remaining() / size);
  return cursor->Read(out, elements * size) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  if (!source) return -1;
  return static_cast<TMemoryCursor*>(source)->Seek(offset, whence) ? 0 : -1;
}

int CloseCallback(void*) { return 1; }

long TellCallback(void* source) { return static_cast<long>(static_cast<TMemoryCursor*>(source)->position); }

constexpr ov_callbacks kMemoryCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

// ov_read's arguments for little-endian, signed 16-bit samples.
constexpr int kLittleEndian = 0;
constexpr int kWordBytes = 2;
constexpr int kSigned = 1;

}  // namespace

TVorbisDecoder::TVorbisDecoder(const uint8_t* data, size_t size, std::string name)
    : cursor_{data, size, 0}, name_(std::move(name)) {}

TVorbisDecoder::~TVorbisDecoder() {
  if (opened_) ov_clear(&file_);
}

std::unique_ptr<TSoundDecoder> TVorbisDecoder::Open(const uint8_t* data, size_t size, const std::string& name) {
  std::unique_ptr<TVorbisDecoder> decoder(new TVorbisDecoder(data, size, name));
  if (ov_open_callbacks(&decoder->cursor_, &decoder->file_, nullptr, 0, kMemoryCallbacks) != 0) {
    LOG_ERR("Ogg/Vorbis failed");
    return nullptr;
  }
  decoder->opened_ = true;
  const vorbis_info* info = ov_info(&decoder->file_, -1);
  if (!info) {
    LOG_ERR("Ogg/Vorbis failed");
    return nullptr;
  }
  if (info->channels < 1 || info->channels > 2) {
    LOG_ERR("File contained more channels than we support (%d).", info->channels);
    return nullptr;
  }
  if (!IsPlayableSampleRate(info->rate)) {
    LOG_ERR("Unsupported sample rate %ld. File: %s", info->rate, name.c_str());
    return nullptr;
  }
  decoder->channels_ = info->channels;
  decoder->sampleRate_ = static_cast<int>(info->rate);
  return decoder;
}

int TVorbisDecoder::Read(uint8_t* out, int bytes) {
  bytes -= bytes % GetFrameBytes();
  int filled = 0;
  int errorsInARow = 0;
  while (filled < bytes && !stopped_) {
    int link = 0;
    const long got = ov_read(&file_, reinterpret_cast<char*>(out + filled), bytes - filled, kLittleEndian,
                             kWordBytes, kSigned, &link);
    if (got == 0) break;
    if (got < 0) {
      if (errorsInARow == 0) LOG_ERR("Ogg/Vorbis decode error: Error %ld ()", got);
      if (++errorsInARow >= kMaxDecodeErrorsInARow) stopped_ = true;
      continue;
    }
    const vorbis_info* info = ov_info(&file_, link);
    if (!info || info->channels != channels_ || info->rate != sampleRate_) {
      LOG_WARN("A later part of '%s' changes the channels or the rate; the sound ends there", name_.c_str());
      stopped_ = true;
      break;
    }
    errorsInARow = 0;
    filled += static_cast<int>(got);
  }
  return filled - filled % GetFrameBytes();
}

bool TVorbisDecoder::Rewind() {
  stopped_ = false;
  return ov_pcm_seek(&file_, 0) == 0;
}

bool TVorbisDecoder::Seek(int64_t ms) {
  stopped_ = false;
  int64_t sample = ms < 0 ? 0 : ms / 1000 * sampleRate_;
  const ogg_int64_t total = ov_pcm_total(&file_, -1);
  // At or past the end there is nothing more to hear.
  if (total >= 0 && sample >= total) {
    stopped_ = true;
    return true;
  }
  return ov_pcm_seek(&file_, sample) == 0;
}

int64_t TVorbisDecoder::GetPositionMs() const {
  const ogg_int64_t sample = ov_pcm_tell(const_cast<OggVorbis_File*>(&file_));
  return sample < 0 ? 0 : sample * 1000 / sampleRate_;
}

int64_t TVorbisDecoder::GetLengthMs() const {
  const ogg_int64_t total = ov_pcm_total(const_cast<OggVorbis_File*>(&file_), -1);
  return total < 0 ? -1 : total * 1000 / sampleRate_;
}

}  // namespace soundengine
