// What OpenAL Soft's wave-file writer recorded, and how the tests measure
// it: levels, tone amplitudes and where sound starts and ends. The writer
// runs in real time from the moment the device opens, so times here are
// milliseconds since the device opened.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/scratch_dir.h"

namespace soundtest {

struct TRecording {
  int sampleRate = 0;
  int channels = 0;
  // Interleaved, -1..1.
  std::vector<float> samples;

  double DurationMs() const;
  // RMS of one channel between two times.
  double Rms(int channel, double fromMs, double toMs) const;
  // Amplitude of one frequency in one channel between two times (Goertzel).
  double ToneAmplitude(int channel, double frequency, double fromMs, double toMs) const;
  // The first and last time any channel's magnitude reaches threshold;
  // false when none does.
  bool FindSound(double threshold, double& startMs, double& endMs) const;
  // The largest step between neighbouring samples of a channel.
  double LargestStep(int channel, double fromMs, double toMs) const;
};

// Reads 16-bit PCM or 32-bit float WAV, plain or extensible; false when the
// file is not one.
bool ReadWave(const std::filesystem::path& path, TRecording& recording);

// Sends this process's OpenAL output into a wave file. Made before the audio
// device opens (OpenAL Soft reads its settings once); Finish closes the
// device, which completes the file, and reads it back.
class TWaveOutput {
 public:
  // Float samples at 44100 Hz in stereo, unless settings (lines of the
  // writer's "[general]" section) say otherwise.
  explicit TWaveOutput(const std::string& settings = "frequency = 44100\nchannels = stereo\nsample-type = float32\n");
  ~TWaveOutput();
  TWaveOutput(const TWaveOutput&) = delete;
  TWaveOutput& operator=(const TWaveOutput&) = delete;
  // True once the open device is the wave writer. A process that opened
  // another driver first (a whole suite run without ctest) cannot switch.
  bool DeviceIsWaveWriter() const;
  // Where the writer stands in its file, in ms: what happens now is heard
  // from there on (within one mixing period). Reading the device's own
  // clock keeps the tests free of any lag between the writer and the wall
  // clock when the machine is busy.
  static double DeviceClockMs();
  // Every sound must be gone.
  bool Finish(TRecording& recording);

 private:
  TScratchDir dir_;
  std::filesystem::path file_;
};

// The level of a tone of the amplitude, as an RMS.
double ToneRms(double amplitude);
double ToDecibels(double ratio);

}  // namespace soundtest
