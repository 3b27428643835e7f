// Sound output of the movie tests recorded by OpenAL Soft's wave-file
// writer, as mono 16-bit samples. Times are seconds of the writer's file:
// sample n lies at n / rate, and soundtest::DeviceClockMs() tells where the
// writer stands when something happens (a picture drawn, the focus lost), so
// sound and pictures share one time line however late the writer runs.
#pragma once

#include <cstdint>
#include <vector>

#include "mmedialib/waveRecording.h"

class TMovieWaveOutput {
 public:
  // Opens the output; false when it is not the wave writer.
  bool Open();
  // Closes the output and reads the left channel of what was written.
  bool Finish();
  // Where the writer stands now, in seconds; negative while closed.
  static double Now() { return soundtest::DeviceClockMs() / 1000.0; }

  int rate = 0;
  std::vector<int16_t> left;

  // File time of sample n.
  double TimeOf(size_t n) const { return static_cast<double>(n) / rate; }
  // Index of the first sample at or after `from` whose magnitude exceeds
  // level (0..32767), or -1.
  long FirstLoud(size_t from, int level) const;
  // Index of the last loud sample before `to`, or -1.
  long LastLoud(size_t to, int level) const;
  // Frequency from zero crossings of the samples [from, to), leaving out
  // silent pauses (see TRecording).
  double Frequency(size_t from, size_t to) const;
  // How much of the recording sounds, in seconds (see TRecording).
  double SoundingSeconds() const;

 private:
  soundtest::TWaveOutput output_;
  soundtest::TRecording recording_;
};
