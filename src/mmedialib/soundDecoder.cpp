// Picks a sound file's decoder from its first bytes.
#include "mmedialib/soundDecoder.h"

#include <cstring>

#include "mmedialib/ffmpegDecoder.h"
#include "mmedialib/opusDecoder.h"
#include "mmedialib/vorbisDecoder.h"

namespace soundengine {

namespace {

// An Ogg page header is 27 bytes, then a table of segment sizes; the first
// page of a stream carries only the codec's identification packet.
constexpr size_t kOggHeaderSize = 27;
constexpr size_t kOggSegmentCountOffset = 26;

bool FirstPacketStartsWith(const uint8_t* data, size_t size, const char* magic, size_t magicSize) {
  if (size < kOggHeaderSize) return false;
  const size_t packet = kOggHeaderSize + data[kOggSegmentCountOffset];
  return packet <= size && magicSize <= size - packet && std::memcmp(data + packet, magic, magicSize) == 0;
}

}  // namespace

TSoundFormat SniffSoundFormat(const uint8_t* data, size_t size) {
  if (!data || size < 4 || std::memcmp(data, "OggS", 4) != 0) return TSoundFormat::kOther;
  if (FirstPacketStartsWith(data, size, "OpusHead", 8)) return TSoundFormat::kOggOpus;
  if (FirstPacketStartsWith(data, size, "\x01vorbis", 7)) return TSoundFormat::kOggVorbis;
  return TSoundFormat::kOther;
}

std::unique_ptr<TSoundDecoder> OpenSoundDecoder(const uint8_t* data, size_t size, const std::string& name) {
  if (!data || size == 0) return nullptr;
  switch (SniffSoundFormat(data, size)) {
    case TSoundFormat::kOggOpus: return TOpusDecoder::Open(data, size, name);
    case TSoundFormat::kOggVorbis: return TVorbisDecoder::Open(data, size, name);
    case TSoundFormat::kOther: break;
  }
  return TFFmpegDecoder::Open(data, size, name);
}

}  // namespace soundengine
