// Wave-file capture of the movie tests.
#include "movieWaveOutput.h"

#include <cmath>
#include <cstdlib>


// The captured samples come only from the wave writer, so any other device is refused.
bool TMovieWaveOutput::Open() { return output_.DeviceIsWaveWriter(); }

bool TMovieWaveOutput::Finish() {
  if (!output_.Finish(recording_)) return false;
  rate = recording_.sampleRate;
  // The recording holds interleaved float samples, so frames are size over channels, and frame i's
  // first sample sits at i * channels.
  const size_t frames = recording_.samples.size() / static_cast<size_t>(recording_.channels);
  left.resize(frames);
  for (size_t i = 0; i < frames; ++i)
    left[i] = static_cast<int16_t>(std::lround(recording_.samples[i * recording_.channels] * 32767.0f));
  return true;
}

long TMovieWaveOutput::FirstLoud(size_t from, int level) const {
  // Only magnitudes strictly above level count as loud.
  for (size_t i = from; i < left.size(); ++i)
    if (std::abs(left[i]) > level) return static_cast<long>(i);
  return -1;
}

long TMovieWaveOutput::LastLoud(size_t to, int level) const {
  // The loop walks down from min(to, size) - 1 to 0. Testing i-- > 0 before use keeps the unsigned
  // index from wrapping below zero.
  for (size_t i = std::min(to, left.size()); i-- > 0;)
    if (std::abs(left[i]) > level) return static_cast<long>(i);
  return -1;
}

namespace {
// Anything 40 dB below full scale is silence.
constexpr double kSilence = 0.01;
}  // namespace

double TMovieWaveOutput::Frequency(size_t from, size_t to) const {
  // Sample indices become milliseconds. For example, at 44100 Hz sample 22050 lies at 500 ms.
  return recording_.SoundingFrequency(0, 1000.0 * static_cast<double>(from) / rate,
                                      1000.0 * static_cast<double>(to) / rate, kSilence);
}

double TMovieWaveOutput::SoundingSeconds() const { return recording_.SoundingMs(kSilence) / 1000.0; }
