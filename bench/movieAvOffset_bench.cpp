// The A/V offset of the movie player: a clip of numbered pictures with a
// beep at 1.0 s plays through TMovie on OpenAL Soft's wave writer, and each
// picture's stamp on the writer's clock is set against where its sound lies
// in the file (movieAvOffset.h); positive: the sound comes after the
// picture. Beside it, in the same run, the bare library's own figure: an
// OpenAL source playing the same beep from a buffer, its start stamped on
// the same clock, so what the player adds shows as the difference. Also the
// writer's head start when the device opens, the error a wall-clock time
// line of the recording would carry. Prints each play and the medians.
#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "mmedialib/audioDevice.h"
#include "mmedialib/movieAvOffset.h"
#include "mmedialib/movieWaveOutput.h"
#include "mmedialib/waveRecording.h"
#include "testsupport/scratch_dir.h"

namespace {

constexpr int kPlays = 7;
constexpr int kRate = 44100;
constexpr double kBeepAt = 1.0;
// A sample counts as the beep above this (the beep peaks at 16383).
constexpr int kLoud = 4000;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? NAN : values[values.size() / 2];
}

// The same beep from one OpenAL buffer: where it is heard against the
// source's start + 1.0 s, in ms; NaN when it was not heard.
double BareOffsetMs() {
  std::vector<int16_t> pcm(static_cast<size_t>(kRate * 1.5));
  for (size_t i = static_cast<size_t>(kRate * kBeepAt); i < static_cast<size_t>(kRate * (kBeepAt + 0.1)); ++i)
    pcm[i] = static_cast<int16_t>(16383 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / kRate));
  TMovieWaveOutput wave;
  if (!wave.Open()) return NAN;
  ALuint source = 0, buffer = 0;
  alGenSources(1, &source);
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), kRate);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcePlay(source);
  const double started = TMovieWaveOutput::Now();
  for (ALint state = AL_PLAYING; state == AL_PLAYING;) alGetSourcei(source, AL_SOURCE_STATE, &state);
  alDeleteSources(1, &source);
  alDeleteBuffers(1, &buffer);
  if (!wave.Finish()) return NAN;
  const long beep = wave.FirstLoud(0, kLoud);
  return beep < 0 ? NAN : (wave.TimeOf(static_cast<size_t>(beep)) - started - kBeepAt) * 1000.0;
}

// How much the writer had written when OpenAudioDevice returned, in ms.
double HeadStartMs() {
  if (!OpenAudioDevice()) return NAN;
  const double written = soundtest::DeviceClockMs();
  CloseAudioDevice();
  return written;
}

}  // namespace

int main() {
  soundtest::UseWaveWriter();
  const double headStartMs = HeadStartMs();
  av_log_set_level(AV_LOG_ERROR);
  TScratchDir dir;
  const auto clip = dir / "avOffset.mkv";
  std::string error;
  if (!WriteMovieClip(clip, AvOffsetClip(), error)) {
    std::fprintf(stderr, "cannot write the clip: %s\n", error.c_str());
    return 1;
  }
  std::vector<double> player, bare;
  for (int play = 0; play < kPlays; ++play) {
    const TAvOffset measured = MeasureAvOffset(clip);
    if (!measured.Measured()) {
      std::fprintf(stderr, "play %d: %s\n", play + 1, measured.error.empty() ? "no beep" : measured.error.c_str());
      return 1;
    }
    player.push_back(measured.MedianOffsetMs());
    bare.push_back(BareOffsetMs());
    std::printf("play %d: player %+6.1f ms (%zu pictures), bare OpenAL %+6.1f ms\n", play + 1, player.back(),
                measured.offsetsMs.size(), bare.back());
  }
  const double playerMs = Median(player), bareMs = Median(bare);
  std::printf("sound against picture, median of %d plays: player %+6.1f ms, bare OpenAL %+6.1f ms, difference %+6.1f ms\n",
              kPlays, playerMs, bareMs, playerMs - bareMs);
  std::printf("sound against picture, range of the plays: %+6.1f to %+6.1f ms\n",
              *std::min_element(player.begin(), player.end()), *std::max_element(player.begin(), player.end()));
  std::printf("writer head start at the first opening: %.1f ms\n", headStartMs);
  return 0;
}
