// Ogg Opus through opusfile, reading the file from memory. Opus always
// decodes at 48000 Hz; opusfile itself removes the encoder's pre-skip, so the
// first sample handed out is the first sample of the sound.
#pragma once

#include <memory>
#include <string>

#include "mmedialib/oggDecoder.h"

struct OggOpusFile;

namespace soundengine {

class TOpusDecoder : public TOggDecoder {
 public:
  static constexpr int kOpusRate = 48000;

  // Null (logged) when the data is no Opus stream we can play.
  static std::unique_ptr<TSoundDecoder> Open(const uint8_t* data, size_t size, const std::string& name);
  ~TOpusDecoder() override;
  TOpusDecoder(const TOpusDecoder&) = delete;
  TOpusDecoder& operator=(const TOpusDecoder&) = delete;

 protected:
  long DecodeSome(uint8_t* out, int room, bool& otherFormat) override;
  bool SeekToSample(int64_t sample) override;
  int64_t TellSample() const override;
  int64_t TotalSamples() const override;

 private:
  TOpusDecoder(OggOpusFile* file, const std::string& name);

  OggOpusFile* file_;
};

}  // namespace soundengine
