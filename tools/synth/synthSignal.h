// Sounds made from nothing, for the tests, the benchmarks and the demo game:
// tones, chords, noise bursts and silence as interleaved float samples, put
// one after the other. Encoding them into files is synthEncode.h's job.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

struct TPcm {
  int sampleRate = 44100;
  int channels = 2;
  // Interleaved, -1..1.
  std::vector<float> samples;

  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
  double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

// A sine of the frequency in every channel, rising and falling linearly over
// rampMs at its ends (0: a hard start and end). A tone of whole cycles
// loops without a seam.
TPcm Tone(double frequency, double amplitude, double seconds, int sampleRate = 44100, int channels = 2,
          double rampMs = 0.0);
// Sines of every frequency, each of the amplitude, summed.
TPcm Chord(const std::vector<double>& frequencies, double amplitude, double seconds, int sampleRate = 44100,
           int channels = 2, double rampMs = 0.0);
// White noise that decays exponentially with the time constant decayMs (0:
// no decay); the seed fixes the samples.
TPcm NoiseBurst(double amplitude, double seconds, uint32_t seed, double decayMs = 0.0, int sampleRate = 44100,
                int channels = 2);
TPcm Silence(double seconds, int sampleRate = 44100, int channels = 2);
// Puts more after pcm; both must have the same rate and channels.
bool Append(TPcm& pcm, const TPcm& more);

}  // namespace synth
