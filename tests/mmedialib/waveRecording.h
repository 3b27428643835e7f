// What OpenAL Soft's wave-file writer recorded, and how the tests measure
// it: levels, tone amplitudes and where sound starts and ends. Times here
// are milliseconds of the writer's file, the clock DeviceClockMs reads.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "baselib/clock.h"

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
  // The same in the 20 ms around a time, weighted (Hann) so that a tone
  // 220 Hz away adds less than 0.5 % of its own.
  double ToneAmplitudeAround(int channel, double frequency, double centreMs) const;
  // The first and last time any channel's magnitude reaches threshold;
  // false when none does.
  bool FindSound(double threshold, double& startMs, double& endMs) const;
  // The largest step between neighbouring samples of a channel.
  double LargestStep(int channel, double fromMs, double toMs) const;
  // The times where a channel's waveform breaks: it bends between three
  // samples by more than bend. A tone bends by (2 pi f / rate)^2 of its
  // amplitude at most (under 0.01 for 660 Hz at 44100 Hz); a source that
  // stops or starts in mid-wave leaves a step.
  std::vector<double> Breaks(int channel, double bend) const;

  // Measures that leave out silent pauses. On a busy machine the writer can
  // fall behind and then catch up in a burst, faster than the engine
  // refills its buffers, which puts a pause into the sound that no fault of
  // the player made. Only the 1 ms stretches where a channel reaches
  // threshold count.
  double SoundingMs(double threshold) const;
  double SoundingRms(int channel, double fromMs, double toMs, double threshold) const;
  // The amplitude of a steady tone where its source sounds: the median of
  // the 20 ms windows between the times (every 5 ms) that show at least half
  // of the loudest one. Each source runs dry on its own in such a burst: its
  // tone stops while others go on, which is no pause, and goes on later out
  // of phase with what came before. The few windows such a gap touches read
  // low (the other tone's a little high, where a source stopped in mid-wave).
  double SteadyToneAmplitude(int channel, double frequency, double fromMs, double toMs) const;
  // Frequency of a tone from its zero crossings.
  double SoundingFrequency(int channel, double fromMs, double toMs, double threshold) const;
  // The silent pauses between the first and the last sound: where each
  // starts and ends in the file, and how much sound was played before it.
  struct TPause {
    double fileMs;
    double endMs;
    double playedMs;
  };
  std::vector<TPause> Pauses(double threshold) const;

 private:
  // Frames per stretch, and for each stretch whether it sounds.
  int StretchFrames() const;
  std::vector<bool> SoundingStretches(double threshold) const;
  // Calls visit(frame) for each frame in [fromMs, toMs) of a sounding stretch.
  template <typename Visit>
  void ForEachSoundingFrame(double fromMs, double toMs, double threshold, Visit visit) const;
};

// Reads 16-bit PCM or 32-bit float WAV, plain or extensible; false when the
// file is not one.
bool ReadWave(const std::filesystem::path& path, TRecording& recording);

// OpenAL Soft reads its settings once per process, at its first use, so
// every test of this suite plays through the same output: the wave-file
// writer (real time, like a sound card), float samples at 44100 Hz in
// stereo with short mixing periods, into one file per process. Called
// before anything opens the device (the suite's environment does); answers
// the file, which stays where it is until the process ends.
const std::filesystem::path& UseWaveWriter();

// The writer's own clock: the samples written so far, in ms (-1 while no
// device is open). What happens now is heard from there on (within one
// mixing period). The writer starts inside the context's creation, before
// OpenAudioDevice returns, and lags behind real time on a busy machine: only
// this clock says where in the file a moment lies.
double DeviceClockMs();

// Polls the condition every few ms until it holds (true); false only when
// it did not within a minute of real time, which no working player takes.
bool WaitUntil(const std::function<bool()>& condition);
// The same, but false too once the writer has written withinMs more of
// output without it (at once while no device is open): what a sound does is
// bounded by what the writer wrote, however late it runs.
bool WaitOnWriter(const std::function<bool()>& condition, double withinMs);
// Lets the writer write this many ms more; false when it could not.
bool LetWriterWrite(double ms);

// While alive, every stopwatch runs on the writer's clock (see
// DeviceClockMs), so the engine's fades move with what is written, however
// late the writer runs. Installed once the device is open.
class TWriterClock : public TClock {
 public:
  TWriterClock() : previous_(SetClock(this)) {}
  ~TWriterClock() override { SetClock(previous_); }
  TWriterClock(const TWriterClock&) = delete;
  TWriterClock& operator=(const TWriterClock&) = delete;

  int64_t ReadCounter() const override { return std::llround(DeviceClockMs() * 1000.0); }
  int64_t CounterFrequency() const override { return 1000000; }

 private:
  const TClock* previous_;
};

// One recording of this process's output. Made before the sound that is
// recorded starts: it closes the device (a test before may have left it
// open), so the next use opens it afresh with a new file from the writer's
// first sample and the listener at full gain; Finish closes the device,
// which completes the file, and reads it back.
class TWaveOutput {
 public:
  TWaveOutput();
  ~TWaveOutput();
  TWaveOutput(const TWaveOutput&) = delete;
  TWaveOutput& operator=(const TWaveOutput&) = delete;
  // True once the open device is the wave writer: false only when
  // something opened OpenAL before UseWaveWriter.
  bool DeviceIsWaveWriter() const;
  // Every sound must be gone.
  bool Finish(TRecording& recording);
};

// The level of a tone of the amplitude, as an RMS.
double ToneRms(double amplitude);
double ToDecibels(double ratio);

}  // namespace soundtest
