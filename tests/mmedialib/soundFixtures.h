// Sound fixtures for the engine's tests: synthesised tones encoded in every
// format the engine plays, in memory or as files in a scratch directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "synth/synthEncode.h"
#include "synth/synthSignal.h"

namespace soundtest {

// The tone most tests listen for: 440 Hz at half of full scale.
inline constexpr double kToneFrequency = 440.0;
inline constexpr double kToneAmplitude = 0.5;

// A stereo (or channels) tone of the standard frequency and amplitude with
// 5 ms ramps, at the rate.
synth::TPcm TestTone(double seconds, int rate = 44100, int channels = 2, double frequency = kToneFrequency,
                     double rampMs = 5.0);
// The file's bytes; a test failure (and no bytes) when the encoder fails.
std::vector<uint8_t> EncodeOrFail(const synth::TPcm& pcm, synth::TFileFormat format);
// Writes the bytes as dir/name and answers the path.
std::filesystem::path WriteFixture(const std::filesystem::path& dir, const std::string& name,
                                   const std::vector<uint8_t>& bytes);

// The rate a format is made at: Opus only takes 48000 Hz.
int RateFor(synth::TFileFormat format);

}  // namespace soundtest
