// Wave-file capture of the movie tests.
#include "movieWaveOutput.h"

#include <cmath>
#include <cstdlib>

#include "mmedialib/audioDevice.h"
#include "mmedialib/movieClock.h"

// Short periods keep the file's time line close to the mixer's.
TMovieWaveOutput::TMovieWaveOutput()
    : output_("frequency = 44100\nperiod_size = 256\nsample-type = int16\nchannels = stereo\n") {}

bool TMovieWaveOutput::Open() {
  if (!OpenAudioDevice()) return false;
  openedAt_ = MovieTimeNow();
  return output_.DeviceIsWaveWriter();
}

bool TMovieWaveOutput::Finish() {
  soundtest::TRecording recording;
  if (!output_.Finish(recording)) return false;
  rate = recording.sampleRate;
  const size_t frames = recording.samples.size() / static_cast<size_t>(recording.channels);
  left.resize(frames);
  for (size_t i = 0; i < frames; ++i)
    left[i] = static_cast<int16_t>(std::lround(recording.samples[i * recording.channels] * 32768.0f));
  return true;
}

long TMovieWaveOutput::FirstLoud(size_t from, int level) const {
  for (size_t i = from; i < left.size(); ++i)
    if (std::abs(left[i]) > level) return static_cast<long>(i);
  return -1;
}

long TMovieWaveOutput::LastLoud(size_t to, int level) const {
  for (size_t i = std::min(to, left.size()); i-- > 0;)
    if (std::abs(left[i]) > level) return static_cast<long>(i);
  return -1;
}

double TMovieWaveOutput::Frequency(size_t from, size_t to) const {
  to = std::min(to, left.size());
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((left[i - 1] < 0) != (left[i] < 0)) ++crossings;
  return to > from ? crossings / 2.0 / (static_cast<double>(to - from) / rate) : 0;
}
