// A decoder turns one encoded sound file, held whole in memory, into
// interleaved signed 16-bit samples. Ogg Opus and Ogg Vorbis go through their
// own libraries, everything else through FFmpeg; the data's first bytes pick
// the decoder. The bytes are borrowed: they must outlive the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace soundengine {

class TSoundDecoder {
 public:
  virtual ~TSoundDecoder() = default;

  // 1 or 2; fixed for the decoder's life.
  int GetChannels() const { return channels_; }
  int GetSampleRate() const { return sampleRate_; }
  int GetFrameBytes() const { return channels_ * 2; }

  // Decodes into out up to `bytes` rounded down to whole frames and answers
  // the bytes written. It answers less than asked only at the end of the
  // data, and 0 once nothing more comes: the end, or data that stopped
  // decoding (a bad packet is skipped, but a run of them ends the sound).
  virtual int Read(uint8_t* out, int bytes) = 0;
  // Back to the first sample.
  virtual bool Rewind() = 0;
  // To a position at or before ms (how close depends on the format).
  virtual bool Seek(int64_t ms) = 0;
  // Where the next Read starts, in ms.
  virtual int64_t GetPositionMs() const = 0;
  // -1 when the data does not tell.
  virtual int64_t GetLengthMs() const = 0;

 protected:
  int channels_ = 0;
  int sampleRate_ = 0;
};

enum class TSoundFormat { kOggOpus, kOggVorbis, kOther };

// Ogg Opus and Ogg Vorbis are told by their first packet; every other input,
// other Ogg codecs included, is for FFmpeg.
TSoundFormat SniffSoundFormat(const uint8_t* data, size_t size);

// Opens the decoder the data asks for; null (logged, with name) when it does
// not open.
std::unique_ptr<TSoundDecoder> OpenSoundDecoder(const uint8_t* data, size_t size, const std::string& name);

// How many failed reads in a row end a sound: enough to step over a damaged
// stretch, few enough that data which never decodes ends quickly.
inline constexpr int kMaxDecodeErrorsInARow = 32;

}  // namespace soundengine
