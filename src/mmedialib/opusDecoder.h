// Ogg Opus through opusfile, reading the file from memory. Opus always
// decodes at 48000 Hz; opusfile itself removes the encoder's pre-skip, so the
// first sample handed out is the first sample of the sound.
#pragma once

#include <memory>
#include <string>

#include "mmedialib/soundDecoder.h"

struct OggOpusFile;

namespace soundengine {

class TOpusDecoder : public TSoundDecoder {
 public:
  static constexpr int kOpusRate = 48000;

  // Null (logged) when the data is no Opus stream we can play.
  static std::unique_ptr<TSoundDecoder> Open(const uint8_t* data, size_t size, const std::string& name);
  ~TOpusDecoder() override;
  TOpusDecoder(const TOpusDecoder&) = delete;
  TOpusDecoder& operator=(const TOpusDecoder&) = delete;

  int Read(uint8_t* out, int bytes) override;
  bool Rewind() override;
  // To the whole second at or below ms.
  bool Seek(int64_t ms) override;
  int64_t GetPositionMs() const override;
  int64_t GetLengthMs() const override;

 private:
  TOpusDecoder(OggOpusFile* file, std::string name);

  OggOpusFile* file_;
  // Set when decoding gave up or a seek went past the end; a rewind or
  // another seek starts again.
  bool stopped_ = false;
  std::string name_;
};

}  // namespace soundengine
