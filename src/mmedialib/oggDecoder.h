// The half that the Ogg Vorbis and Ogg Opus decoders share: both libraries
// decode into 16-bit samples, seek and tell by the sample and answer errors
// with negative numbers, so reading, the error run that ends a sound, seeks
// to the whole second, position and length are done once here.
#pragma once

#include <string>

#include "mmedialib/soundDecoder.h"

namespace soundengine {

class TOggDecoder : public TSoundDecoder {
 public:
  int Read(uint8_t* out, int bytes) final;
  bool Rewind() final;
  // To the whole second at or below ms; at or past the end nothing more
  // is read.
  bool Seek(int64_t ms) final;
  int64_t GetPositionMs() const final;
  int64_t GetLengthMs() const final;

 protected:
  // library names the library in messages ("Ogg/Vorbis").
  TOggDecoder(std::string library, std::string name) : library_(std::move(library)), name_(std::move(name)) {}

  // Decodes into out, at most room bytes of whole frames; answers the bytes
  // written, 0 at the end of the data or a negative error code. Sets
  // otherFormat when what it read no longer has the sound's channels or
  // rate (a later link of a chained file).
  virtual long DecodeSome(uint8_t* out, int room, bool& otherFormat) = 0;
  virtual bool SeekToSample(int64_t sample) = 0;
  virtual int64_t TellSample() const = 0;
  // -1 when unknown.
  virtual int64_t TotalSamples() const = 0;

 private:
  std::string library_;
  std::string name_;
  // Set when decoding gave up or a seek went past the end; a rewind or
  // another seek starts again.
  bool stopped_ = false;
};

}  // namespace soundengine
