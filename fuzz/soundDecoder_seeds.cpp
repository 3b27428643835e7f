// Writes the seed corpus of the sound decoder fuzzer: a short tone in every
// format the engine plays, mono and stereo, made by our synthesiser. Built
// with the fuzzers, run by hand when the formats change:
//   build-fuzz/fuzz/soundDecoder_seeds [DIRECTORY]
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "synth/synthEncode.h"

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : KS_SOURCE_DIR "/fuzz/corpus/soundDecoder_fuzz";
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are of no use here
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const synth::TFileFormat formats[] = {synth::TFileFormat::kWav,  synth::TFileFormat::kOggVorbis,
                                        synth::TFileFormat::kOggOpus, synth::TFileFormat::kMp3,
                                        synth::TFileFormat::kFlac, synth::TFileFormat::kAacAdts,
                                        synth::TFileFormat::kM4a};
  int written = 0;
  for (synth::TFileFormat format : formats) {
    for (int channels : {1, 2}) {
      const int rate = format == synth::TFileFormat::kOggOpus ? 48000 : 22050;
      const synth::TPcm tone = synth::Tone(440, 0.5, 0.05, rate, channels, 2.0);
      std::vector<uint8_t> bytes;
      std::string message;
      if (!synth::Encode(tone, format, bytes, message)) {
        std::fprintf(stderr, "%s: %s\n", synth::FormatName(format), message.c_str());
        return 1;
      }
      const auto file = dir / (std::string(synth::FormatName(format)) + std::to_string(channels));
      if (!synth::WriteFile(file, bytes)) {
        std::fprintf(stderr, "Cannot write %s\n", file.c_str());
        return 1;
      }
      ++written;
    }
  }
  std::printf("%d seeds in %s\n", written, dir.c_str());
  return 0;
}
