// vorbisfile over a memory cursor. Every link of a chained file must match
// the first one's channels and rate.
#include "mmedialib/vorbisDecoder.h"

#include <algorithm>
#include <cstdio>

#include "baselib/log.h"
#include "mmedialib/sampleRates.h"

namespace soundengine {

namespace {

// vorbisfile reads through this the way fread reads, and the answer counts whole elements, not
// bytes. With size 4, count 10 and 9 bytes left, min(10, 9 / 4) gives 2 elements: 8 bytes are
// copied and 2 is returned. The zero check comes first so the division never sees a zero size.
size_t ReadCallback(void* out, size_t size, size_t count, void* source) {
  auto* cursor = static_cast<TMemoryCursor*>(source);
  if (size == 0 || count == 0) return 0;
  // Only whole elements, like fread.
  const size_t elements = std::min(count, cursor->Remaining() / size);
  return cursor->Read(out, elements * size) / size;
}

// vorbisfile expects 0 for a successful seek and -1 for a refused one, so the cursor's bool is
// mapped to those two values.
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  if (!source) return -1;
  return static_cast<TMemoryCursor*>(source)->Seek(offset, whence) ? 0 : -1;
}

// There is nothing to release here, because the cursor is a member of the decoder and lives as
// long as it does.
int CloseCallback(void*) { return 1; }

long TellCallback(void* source) { return static_cast<long>(static_cast<TMemoryCursor*>(source)->position); }

constexpr ov_callbacks kMemoryCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

// ov_read's arguments for little-endian, signed 16-bit samples.
constexpr int kLittleEndian = 0;
constexpr int kWordBytes = 2;
constexpr int kSigned = 1;

}  // namespace

// The constructor is private, so a decoder comes only from Open, which builds it on the heap; that
// keeps the cursor's address fixed for vorbisfile.
TVorbisDecoder::TVorbisDecoder(const uint8_t* data, size_t size, const std::string& name)
    : TOggDecoder("Ogg/Vorbis", name), cursor_{data, size, 0} {}

TVorbisDecoder::~TVorbisDecoder() {
  // ov_clear runs only when ov_open_callbacks succeeded; a decoder that failed to open never
  // touches the handle.
  if (opened_) ov_clear(&file_);
}

std::unique_ptr<TSoundDecoder> TVorbisDecoder::Open(const uint8_t* data, size_t size, const std::string& name) {
  std::unique_ptr<TVorbisDecoder> decoder(new TVorbisDecoder(data, size, name));
  if (ov_open_callbacks(&decoder->cursor_, &decoder->file_, nullptr, 0, kMemoryCallbacks) != 0) {
    LOG_ERR("Ogg/Vorbis failed");
    return nullptr;
  }
  // From here on, any early return drops the decoder and its destructor clears the opened handle.
  decoder->opened_ = true;
  // Link -1 asks for the current link's info, which at open time is the first link; its channels
  // and rate become the reference for every later link.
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

// ov_read returns the number of bytes written, 0 at the end of the stream, or a negative error. It
// also sets link to the logical stream the bytes came from; otherFormat is written only when bytes
// arrived and compares that link with the first link.
long TVorbisDecoder::DecodeSome(uint8_t* out, int room, bool& otherFormat) {
  int link = 0;
  const long got = ov_read(&file_, reinterpret_cast<char*>(out), room, kLittleEndian, kWordBytes, kSigned, &link);
  if (got > 0) {
    const vorbis_info* info = ov_info(&file_, link);
    otherFormat = !info || info->channels != channels_ || info->rate != sampleRate_;
  }
  return got;
}

// Positions count samples per channel, so the same number addresses the same moment in mono and in
// stereo.
bool TVorbisDecoder::SeekToSample(int64_t sample) { return ov_pcm_seek(&file_, sample) == 0; }

int64_t TVorbisDecoder::TellSample() const { return ov_pcm_tell(&file_); }

// Link -1 gives the length of the whole chained stream, all links together.
int64_t TVorbisDecoder::TotalSamples() const { return ov_pcm_total(&file_, -1); }

}  // namespace soundengine
