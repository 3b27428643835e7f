// Ogg Vorbis through vorbisfile, reading the file from memory.
#pragma once

#include <vorbis/vorbisfile.h>

#include <memory>
#include <string>

#include "mmedialib/memoryCursor.h"
#include "mmedialib/soundDecoder.h"

namespace soundengine {

class TVorbisDecoder : public TSoundDecoder {
 public:
  // Null (logged) when the data is no Vorbis stream we can play.
  static std::unique_ptr<TSoundDecoder> Open(const uint8_t* data, size_t size, const std::string& name);
  ~TVorbisDecoder() override;
  TVorbisDecoder(const TVorbisDecoder&) = delete;
  TVorbisDecoder& operator=(const TVorbisDecoder&) = delete;

  int Read(uint8_t* out, int bytes) override;
  bool Rewind() override;
  // To the whole second at or below ms.
  bool Seek(int64_t ms) override;
  int64_t GetPositionMs() const override;
  int64_t GetLengthMs() const override;

 private:
  TVorbisDecoder(const uint8_t* data, size_t size, std::string name);

  // vorbisfile keeps a pointer to the cursor: the decoder never moves.
  TMemoryCursor cursor_;
  OggVorbis_File file_{};
  bool opened_ = false;
  // Set when decoding gave up or a seek went past the end; a rewind or
  // another seek starts again.
  bool stopped_ = false;
  std::string name_;
};

}  // namespace soundengine
