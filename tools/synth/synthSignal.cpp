// Tone, chord, noise and silence generators.
#include "synth/synthSignal.h"

#include <cmath>
#include <numbers>

namespace synth {

namespace {

// Rounds to the nearest frame: 0.5 s at 44100 Hz gives 22050. A zero or negative duration or rate
// gives 0 frames.
int64_t FramesOf(double seconds, int sampleRate) {
  return seconds > 0.0 && sampleRate > 0 ? static_cast<int64_t>(std::llround(seconds * sampleRate)) : 0;
}

// 0..1 at the frame: the linear ramps at both ends.
double Envelope(int64_t frame, int64_t frames, double rampFrames) {
  // A ramp shorter than one frame means no envelope at all.
  if (rampFrames < 1.0) return 1.0;
  // Measured at frame centres. With rampFrames 4, the first frame gets 0.125 and so does the last,
  // so the ends are never exactly zero; the middle is capped at 1.
  const double fromStart = (static_cast<double>(frame) + 0.5) / rampFrames;
  const double toEnd = (static_cast<double>(frames - frame) - 0.5) / rampFrames;
  return std::fmin(1.0, std::fmin(fromStart, toEnd));
}

}  // namespace

TPcm Chord(const std::vector<double>& frequencies, double amplitude, double seconds, int sampleRate, int channels,
           double rampMs) {
  TPcm pcm;
  pcm.sampleRate = sampleRate;
  pcm.channels = channels;
  const int64_t frames = FramesOf(seconds, sampleRate);
  pcm.samples.resize(static_cast<size_t>(frames * channels));
  // For example, 5 ms at 44100 Hz is 220.5 frames.
  const double rampFrames = rampMs * sampleRate / 1000.0;
  for (int64_t i = 0; i < frames; ++i) {
    double value = 0.0;
    for (double frequency : frequencies)
      value += std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate);
    const auto sample = static_cast<float>(amplitude * value * Envelope(i, frames, rampFrames));
    // Every channel gets the same sample.
    for (int c = 0; c < channels; ++c) pcm.samples[static_cast<size_t>(i * channels + c)] = sample;
  }
  return pcm;
}

TPcm Tone(double frequency, double amplitude, double seconds, int sampleRate, int channels, double rampMs) {
  return Chord({frequency}, amplitude, seconds, sampleRate, channels, rampMs);
}

TPcm NoiseBurst(double amplitude, double seconds, uint32_t seed, double decayMs, int sampleRate, int channels) {
  TPcm pcm;
  pcm.sampleRate = sampleRate;
  pcm.channels = channels;
  const int64_t frames = FramesOf(seconds, sampleRate);
  pcm.samples.resize(static_cast<size_t>(frames * channels));
  // The same seed always yields the same samples.
  uint32_t state = seed * 2654435761u + 1u;
  const double decayFrames = decayMs * sampleRate / 1000.0;
  for (size_t i = 0; i < pcm.samples.size(); ++i) {
    // A linear congruential step. Each sample, per channel too, draws a new value, so the channels
    // differ.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^23, minus 1, give a value from -1 to just under 1.
    const double white = static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    const double frame = static_cast<double>(i / static_cast<size_t>(channels));
    // Decay follows the frame, not the sample index, so all channels fade together: after
    // decayFrames frames the factor is 1/e.
    const double decay = decayFrames > 0.0 ? std::exp(-frame / decayFrames) : 1.0;
    pcm.samples[i] = static_cast<float>(amplitude * white * decay);
  }
  return pcm;
}

TPcm Silence(double seconds, int sampleRate, int channels) {
  TPcm pcm;
  pcm.sampleRate = sampleRate;
  pcm.channels = channels;
  pcm.samples.assign(static_cast<size_t>(FramesOf(seconds, sampleRate) * channels), 0.0f);
  return pcm;
}

bool Append(TPcm& pcm, const TPcm& more) {
  // Refuses a mismatched rate or channel count and leaves pcm unchanged.
  if (pcm.sampleRate != more.sampleRate || pcm.channels != more.channels) return false;
  pcm.samples.insert(pcm.samples.end(), more.samples.begin(), more.samples.end());
  return true;
}

}  // namespace synth
