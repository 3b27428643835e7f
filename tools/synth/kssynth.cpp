// kssynth: writes a synthesised sound file, for the demo game's build and by
// hand. The format follows the output file's extension.
//   kssynth OUTPUT [--tone HZ | --chord HZ,HZ,... | --noise SEED] [--seconds S]
//           [--amplitude A] [--rate HZ] [--channels N] [--ramp MS] [--decay MS]
//           [--then ...the same options for a further piece...]
// Pieces given with --then follow each other in the file.
extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "synth/synthEncode.h"
#include "synth/synthSignal.h"

namespace {

// One segment of the output. Every option before the next --then changes only the last piece, and
// unset fields keep these defaults: a one-second 440 Hz tone at half amplitude with 5 ms ramps.
// rampMs is used only by tones and chords, and seed and decayMs only by noise.
struct TPiece {
  enum { kTone, kChord, kNoise, kSilence } kind = kTone;
  std::vector<double> frequencies{440.0};
  uint32_t seed = 1;
  double seconds = 1.0;
  double amplitude = 0.5;
  double rampMs = 5.0;
  double decayMs = 0.0;
};

int Usage() {
  std::fprintf(stderr,
               "usage: kssynth OUTPUT.(wav|ogg|opus|mp3|flac|aac|m4a) [--tone HZ | --chord HZ,HZ,... | --noise SEED"
               " | --silence] [--seconds S] [--amplitude A] [--ramp MS] [--decay MS] [--rate HZ] [--channels N]"
               " [--then PIECE...]\n");
  // Status 2 marks a malformed command line; encoding and writing failures below return 1.
  return 2;
}

// Splits at every comma and reads each part with atof, so an empty or non-numeric part becomes 0.
// For example, "440,,550" gives 440, 0, 550. When the text ends in a comma, start reaches
// text.size() and the loop adds a final 0; "" gives a single 0.
std::vector<double> ParseList(const std::string& text) {
  std::vector<double> values;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    values.push_back(std::atof(text.substr(start, comma - start).c_str()));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are of no use here
  const std::string output = argv[1];
  synth::TFileFormat format;
  // An unknown extension is a usage error before any option is read.
  if (!synth::FormatFromExtension(output, format)) return Usage();

  // Opus gets 48000 by default because its encoder takes no other rate. --rate overrides this for
  // the whole file.
  int rate = format == synth::TFileFormat::kOggOpus ? 48000 : 44100;
  int channels = 2;
  // A first piece always exists, so options before any --then go to it, and "kssynth out.wav"
  // alone writes the default tone.
  std::vector<TPiece> pieces(1);
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    // --then and --silence take no value, so they are handled before the value check below.
    if (option == "--then") {
      pieces.emplace_back();
      continue;
    }
    if (option == "--silence") {
      pieces.back().kind = TPiece::kSilence;
      continue;
    }
    // Every other option needs a value; a trailing option without one is a usage error.
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    TPiece& piece = pieces.back();
    if (option == "--tone") {
      piece.kind = TPiece::kTone;
      piece.frequencies = {std::atof(value.c_str())};
    } else if (option == "--chord") {
      piece.kind = TPiece::kChord;
      piece.frequencies = ParseList(value);
    } else if (option == "--noise") {
      piece.kind = TPiece::kNoise;
      piece.seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (option == "--seconds") {
      piece.seconds = std::atof(value.c_str());
    } else if (option == "--amplitude") {
      piece.amplitude = std::atof(value.c_str());
    } else if (option == "--ramp") {
      piece.rampMs = std::atof(value.c_str());
    } else if (option == "--decay") {
      piece.decayMs = std::atof(value.c_str());
    } else if (option == "--rate") {
      // --rate and --channels are not per piece: wherever they appear they apply to every piece,
      // and the last one given wins.
      rate = std::atoi(value.c_str());
    } else if (option == "--channels") {
      channels = std::atoi(value.c_str());
    } else {
      return Usage();
    }
  }

  // Starts from an empty sound of the final rate and channels. Every piece below is made with the
  // same two values, so each Append succeeds.
  synth::TPcm sound = synth::Silence(0.0, rate, channels);
  for (const TPiece& piece : pieces) {
    switch (piece.kind) {
      // A tone is a one-frequency chord. A later --tone replaces a --chord's whole list with its
      // single frequency.
      case TPiece::kTone:
      case TPiece::kChord:
        synth::Append(sound, synth::Chord(piece.frequencies, piece.amplitude, piece.seconds, rate, channels,
                                          piece.rampMs));
        break;
      case TPiece::kNoise:
        synth::Append(sound,
                      synth::NoiseBurst(piece.amplitude, piece.seconds, piece.seed, piece.decayMs, rate, channels));
        break;
      // Silence ignores amplitude, ramp and decay.
      case TPiece::kSilence: synth::Append(sound, synth::Silence(piece.seconds, rate, channels)); break;
    }
  }
  std::vector<uint8_t> bytes;
  std::string error;
  // Rate and channel limits are left to the encoders. For example, --channels 0 fails here with
  // Encode's "no channels or no sample rate".
  if (!synth::Encode(sound, format, bytes, error)) {
    std::fprintf(stderr, "kssynth: %s: %s\n", output.c_str(), error.c_str());
    return 1;
  }
  if (!synth::WriteFile(output, bytes)) {
    std::fprintf(stderr, "kssynth: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
