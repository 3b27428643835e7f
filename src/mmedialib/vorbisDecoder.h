// Ogg Vorbis through vorbisfile, reading the file from memory.
#pragma once

#include <vorbis/vorbisfile.h>

#include <memory>
#include <string>

#include "mmedialib/memoryCursor.h"
#include "mmedialib/oggDecoder.h"

namespace soundengine {

class TVorbisDecoder : public TOggDecoder {
 public:
  // Null (logged) when the data is no Vorbis stream we can play.
  static std::unique_ptr<TSoundDecoder> Open(const uint8_t* data, size_t size, const std::string& name);
  ~TVorbisDecoder() override;
  TVorbisDecoder(const TVorbisDecoder&) = delete;
  TVorbisDecoder& operator=(const TVorbisDecoder&) = delete;

 protected:
  long DecodeSome(uint8_t* out, int room, bool& otherFormat) override;
  bool SeekToSample(int64_t sample) override;
  int64_t TellSample() const override;
  int64_t TotalSamples() const override;

 private:
  TVorbisDecoder(const uint8_t* data, size_t size, const std::string& name);

  // vorbisfile keeps a pointer to the cursor: the decoder never moves.
  TMemoryCursor cursor_;
  // vorbisfile's queries take a non-const handle even where they only read.
  mutable OggVorbis_File file_{};
  bool opened_ = false;
};

}  // namespace soundengine
