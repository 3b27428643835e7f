// Sound output of the movie tests recorded by OpenAL Soft's wave-file
// writer: the writer mixes in real time from the moment the device opens, so
// sample n of the file left the mixer at about open time + n / rate, which
// lets a test put sound and pictures on one time line. OpenAL reads its
// configuration once per process, before its first use; a test that finds
// another output already chosen skips.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mmedialib/waveRecording.h"

class TMovieWaveOutput {
 public:
  TMovieWaveOutput();
  // Opens the output; false when it is not the wave writer.
  bool Open();
  // MovieTimeNow() right after the device opened.
  double OpenedAt() const { return openedAt_; }
  // Closes the output and reads the left channel of what was written.
  bool Finish();

  int rate = 0;
  std::vector<int16_t> left;

  // Movie time of sample n.
  double TimeOf(size_t n) const { return openedAt_ + static_cast<double>(n) / rate; }
  // Index of the first sample at or after `from` whose magnitude exceeds
  // level (0..32767), or -1.
  long FirstLoud(size_t from, int level) const;
  // Index of the last loud sample before `to`, or -1.
  long LastLoud(size_t to, int level) const;
  // Frequency from zero crossings of the samples [from, to).
  double Frequency(size_t from, size_t to) const;

 private:
  soundtest::TWaveOutput output_;
  double openedAt_ = 0;
};
