// Fixture helpers over the synthesiser.
#include "mmedialib/soundFixtures.h"

#include <gtest/gtest.h>

namespace soundtest {

synth::TPcm TestTone(double seconds, int rate, int channels, double frequency, double rampMs) {
  // The amplitude is always kToneAmplitude; every other argument goes straight to synth::Tone,
  // which takes the frequency first.
  return synth::Tone(frequency, kToneAmplitude, seconds, rate, channels, rampMs);
}

std::vector<uint8_t> EncodeOrFail(const synth::TPcm& pcm, synth::TFileFormat format) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!synth::Encode(pcm, format, bytes, error)) {
    ADD_FAILURE() << "cannot encode " << synth::FormatName(format) << ": " << error;
    // Clearing drops whatever the encoder left in bytes, so a failed encode always answers an
    // empty vector.
    bytes.clear();
  }
  return bytes;
}

std::filesystem::path WriteFixture(const std::filesystem::path& dir, const std::string& name,
                                   const std::vector<uint8_t>& bytes) {
  const std::filesystem::path path = dir / name;
  // A failed write is only a nonfatal expectation, and the path is answered either way.
  EXPECT_TRUE(synth::WriteFile(path, bytes)) << path;
  return path;
}

// For example, kOggOpus gives 48000, and every other format, kM4a included, gives 44100.
int RateFor(synth::TFileFormat format) { return format == synth::TFileFormat::kOggOpus ? 48000 : 44100; }

}  // namespace soundtest
