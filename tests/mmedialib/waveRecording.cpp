// Wave-file capture through OpenAL Soft's "wave" driver and the measures
// the output tests take of it.
#include "mmedialib/waveRecording.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>

#include "mmedialib/audioDevice.h"
#include "testsupport/scratch_dir.h"

namespace soundtest {

namespace {

// Le32 reads four bytes as a little-endian value, the byte order RIFF uses for every field; the
// top byte is widened to uint32_t before its 24-bit shift so it cannot land in int's sign bit.
// Example: bytes 44 AC 00 00 give 0xAC44 = 44100.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// WAVE format tags: 1 is integer PCM, 3 is IEEE float, and 0xFFFE is the extensible form, whose
// real tag ReadWave takes from the sub-format.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

// Counts whole frames only, so a trailing partial frame is dropped. Example: 88200 samples in
// stereo at 44100 Hz make 44100 frames, which is 1000 ms. Returns 0 while channels or rate are
// unset, as after a failed read.
double TRecording::DurationMs() const {
  return channels > 0 && sampleRate > 0 ? 1000.0 * static_cast<double>(samples.size() / channels) / sampleRate
                                        : 0.0;
}

// Expects a recording that has been read, with channel below channels. Times become frame indices
// by truncation, clamped to [0, frames), so the frame at toMs is left out. Example: 10 to 20 ms at
// 44100 Hz covers frames 441 to 881, which is 441 frames. An empty or reversed range returns 0
// rather than dividing by zero.
double TRecording::Rms(int channel, double fromMs, double toMs) const {
  const auto frames = static_cast<int64_t>(samples.size() / channels);
  const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(fromMs * sampleRate / 1000.0));
  const int64_t to = std::min<int64_t>(frames, static_cast<int64_t>(toMs * sampleRate / 1000.0));
  if (to <= from) return 0.0;
  double sum = 0.0;
  for (int64_t i = from; i < to; ++i) {
    const double value = samples[static_cast<size_t>(i * channels + channel)];
    sum += value * value;
  }
  return std::sqrt(sum / static_cast<double>(to - from));
}

// A single-bin DFT. Each sample is correlated with cos and sin at the requested frequency, with
// the phase taken from the absolute frame index, and the magnitude is scaled by 2/N to give peak
// amplitude. Example: a pure sine of amplitude 0.5 over whole periods sums to about 0.5·N/2, which
// returns 0.5. The frequency need not fall on a DFT bin, but partial periods leak into the result.
double TRecording::ToneAmplitude(int channel, double frequency, double fromMs, double toMs) const {
  const auto frames = static_cast<int64_t>(samples.size() / channels);
  const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(fromMs * sampleRate / 1000.0));
  const int64_t to = std::min<int64_t>(frames, static_cast<int64_t>(toMs * sampleRate / 1000.0));
  if (to <= from) return 0.0;
  const double omega = 2.0 * std::numbers::pi * frequency / sampleRate;
  double re = 0.0, im = 0.0;
  for (int64_t i = from; i < to; ++i) {
    const double value = samples[static_cast<size_t>(i * channels + channel)];
    re += value * std::cos(omega * static_cast<double>(i));
    im -= value * std::sin(omega * static_cast<double>(i));
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(to - from);
}

// Samples are scanned interleaved, so a loud sample in any channel counts for its frame (i /
// channels). endMs is the end of the last loud frame, hence last + 1. Example: loud frames 441 to
// 881 at 44100 Hz give 10 ms to 20 ms.
bool TRecording::FindSound(double threshold, double& startMs, double& endMs) const {
  int64_t first = -1, last = -1;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) >= threshold) {
      const auto frame = static_cast<int64_t>(i / channels);
      if (first < 0) first = frame;
      last = frame;
    }
  }
  if (first < 0) return false;
  startMs = 1000.0 * static_cast<double>(first) / sampleRate;
  endMs = 1000.0 * static_cast<double>(last + 1) / sampleRate;
  return true;
}

double TRecording::LargestStep(int channel, double fromMs, double toMs) const {
  const auto frames = static_cast<int64_t>(samples.size() / channels);
  // The range starts at frame 1 or later, so frame i - 1 always exists. A range with fewer than
  // two frames returns 0.
  const int64_t from = std::max<int64_t>(1, static_cast<int64_t>(fromMs * sampleRate / 1000.0));
  const int64_t to = std::min<int64_t>(frames, static_cast<int64_t>(toMs * sampleRate / 1000.0));
  double largest = 0.0;
  for (int64_t i = from; i < to; ++i)
    largest = std::max<double>(largest, std::fabs(samples[static_cast<size_t>(i * channels + channel)] -
                                                  samples[static_cast<size_t>((i - 1) * channels + channel)]));
  return largest;
}

// Uses the second difference after − 2·at + before, reported at the middle frame; the first and
// last frames are never tested. A single step gives two neighbouring breaks. Example: samples 0,
// 0, 0.5, 0.5 at frames 8 to 11 give a magnitude of 0.5 at both frame 9 and frame 10.
std::vector<double> TRecording::Breaks(int channel, double bend) const {
  std::vector<double> breaks;
  const size_t frames = channels > 0 ? samples.size() / channels : 0;
  for (size_t i = 1; i + 1 < frames; ++i) {
    const double before = samples[(i - 1) * channels + channel], at = samples[i * channels + channel],
                 after = samples[(i + 1) * channels + channel];
    if (std::fabs(after - 2.0 * at + before) > bend) breaks.push_back(1000.0 * static_cast<double>(i) / sampleRate);
  }
  return breaks;
}

// One stretch is rate / 1000 frames, truncated: 44 frames at 44100 Hz, just under 1 ms. The floor
// of 1 keeps rates below 1000 Hz from making an endless stretch loop.
int TRecording::StretchFrames() const { return std::max(1, sampleRate / 1000); }

// Returns one flag per stretch, and the last stretch may be shorter. A stretch is loud once any
// sample of any channel in it reaches threshold; the inner loop stops at the first such sample.
std::vector<bool> TRecording::SoundingStretches(double threshold) const {
  std::vector<bool> sounding;
  if (channels <= 0 || sampleRate <= 0) return sounding;
  const size_t frames = samples.size() / channels;
  const size_t stretch = static_cast<size_t>(StretchFrames());
  for (size_t first = 0; first < frames; first += stretch) {
    const size_t end = std::min(frames, first + stretch) * channels;
    bool loud = false;
    for (size_t i = first * channels; i < end && !loud; ++i) loud = std::fabs(samples[i]) >= threshold;
    sounding.push_back(loud);
  }
  return sounding;
}

template <typename Visit>
void TRecording::ForEachSoundingFrame(double fromMs, double toMs, double threshold, Visit visit) const {
  const std::vector<bool> sounding = SoundingStretches(threshold);
  // With no stretches (channels or rate unset), frames is 0, so the loop never indexes sounding or
  // divides by channels.
  const auto frames = static_cast<int64_t>(sounding.empty() ? 0 : samples.size() / channels);
  const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(fromMs * sampleRate / 1000.0));
  const int64_t to = std::min<int64_t>(frames, static_cast<int64_t>(toMs * sampleRate / 1000.0));
  for (int64_t i = from; i < to; ++i)
    if (sounding[static_cast<size_t>(i / StretchFrames())]) visit(i);
}

// Counts sounding stretches times frames per stretch, over the rate. Example: 100 stretches of 44
// frames at 44100 Hz give 99.77 ms. A short final stretch is counted as a full one.
double TRecording::SoundingMs(double threshold) const {
  const std::vector<bool> sounding = SoundingStretches(threshold);
  const auto count = std::count(sounding.begin(), sounding.end(), true);
  return 1000.0 * static_cast<double>(count) * StretchFrames() / std::max(1, sampleRate);
}

// Squares only the frames of sounding stretches within the range. When none sound, count is 0 and
// the result is 0.
double TRecording::SoundingRms(int channel, double fromMs, double toMs, double threshold) const {
  double sum = 0.0;
  int64_t count = 0;
  ForEachSoundingFrame(fromMs, toMs, threshold, [&](int64_t i) {
    const double value = samples[static_cast<size_t>(i * channels + channel)];
    sum += value * value;
    ++count;
  });
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

// Takes a 20 ms window starting at centre − 10 ms: 882 frames at 44100 Hz. A window that reaches
// outside the file returns 0. Each Hann weight is sampled at a frame midpoint (i + 0.5). Dividing
// by the summed weights (about count/2) instead of the count makes a steady sine read its own
// amplitude. Phase here runs from the window's start.
double TRecording::ToneAmplitudeAround(int channel, double frequency, double centreMs) const {
  constexpr double kWindowMs = 20;
  const auto frames = static_cast<int64_t>(samples.size() / channels);
  const auto from = static_cast<int64_t>((centreMs - kWindowMs / 2) * sampleRate / 1000.0);
  const auto count = static_cast<int64_t>(kWindowMs * sampleRate / 1000.0);
  if (from < 0 || from + count > frames) return 0.0;
  const double omega = 2.0 * std::numbers::pi * frequency / sampleRate;
  double re = 0.0, im = 0.0, weights = 0.0;
  for (int64_t i = 0; i < count; ++i) {
    const double weight = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / count);
    const double value = weight * samples[static_cast<size_t>((from + i) * channels + channel)];
    re += value * std::cos(omega * static_cast<double>(i));
    im -= value * std::sin(omega * static_cast<double>(i));
    weights += weight;
  }
  return 2.0 * std::hypot(re, im) / weights;
}

// Window centres run from fromMs + 10 to toMs − 10 in 5 ms steps, so each window stays inside the
// range. Example: 0 to 100 ms gives centres 10, 15, …, 90, which is 17 windows.
double TRecording::SteadyToneAmplitude(int channel, double frequency, double fromMs, double toMs) const {
  std::vector<double> windows;
  for (double centre = fromMs + 10; centre <= toMs - 10; centre += 5)
    windows.push_back(ToneAmplitudeAround(channel, frequency, centre));
  if (windows.empty()) return 0.0;
  const double loudest = *std::max_element(windows.begin(), windows.end());
  // The loudest window always passes this filter, so windows is never empty at the median.
  std::erase_if(windows, [loudest](double amplitude) { return amplitude < loudest / 2; });
  // For an even count this picks the upper of the two middle values; no average is taken.
  const auto middle = windows.begin() + static_cast<std::ptrdiff_t>(windows.size() / 2);
  std::nth_element(windows.begin(), middle, windows.end());
  return *middle;
}

// Counts sign changes between successive sounding frames, joining them across silent stretches;
// zero counts as positive. A sine crosses twice per period, and the joined frames over the rate
// give seconds. Example: 440 Hz sounding for 44100 frames gives about 880 crossings, which returns
// 440.
double TRecording::SoundingFrequency(int channel, double fromMs, double toMs, double threshold) const {
  int crossings = 0;
  int64_t joined = 0;
  float previous = 0;
  ForEachSoundingFrame(fromMs, toMs, threshold, [&](int64_t i) {
    const float value = samples[static_cast<size_t>(i * channels + channel)];
    if (joined++ > 0 && (previous < 0) != (value < 0)) ++crossings;
    previous = value;
  });
  return joined > 1 ? crossings / 2.0 / (static_cast<double>(joined) / sampleRate) : 0.0;
}

std::vector<TRecording::TPause> TRecording::Pauses(double threshold) const {
  const std::vector<bool> sounding = SoundingStretches(threshold);
  std::vector<TPause> pauses;
  const double stretchMs = 1000.0 * StretchFrames() / std::max(1, sampleRate);
  // end is the stretch just past the last sounding one, so trailing silence opens no pause and
  // every pause opened below is closed by a later sounding stretch.
  const auto last = std::find(sounding.rbegin(), sounding.rend(), true);
  const size_t end = static_cast<size_t>(sounding.rend() - last);
  double played = 0;
  for (size_t i = 0; i < end; ++i) {
    if (sounding[i]) {
      if (!pauses.empty() && pauses.back().endMs < 0) pauses.back().endMs = static_cast<double>(i) * stretchMs;
      played += stretchMs;
    } else if (played > 0 && sounding[i - 1]) {
      pauses.push_back({static_cast<double>(i) * stretchMs, -1, played});
    }
  }
  return pauses;
}

bool ReadWave(const std::filesystem::path& path, TRecording& recording) {
  std::ifstream file(path, std::ios::binary);
  // A missing or unreadable file yields no bytes, which fails the size check below.
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4))
    return false;
  uint16_t format = 0, bits = 0;
  size_t pos = 12;
  // Chunks follow the 12-byte RIFF header, each with an 8-byte id and a little-endian size. A fmt
  // chunk must come before data; otherwise format is still 0 and the read fails.
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    size_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && pos + 8 + size <= bytes.size()) {
      format = Le16(chunk + 8);
      recording.channels = Le16(chunk + 10);
      recording.sampleRate = static_cast<int>(Le32(chunk + 12));
      // Offsets are relative to the chunk: format tag at 8, channels at 10, rate at 12, bits per
      // sample at 22.
      bits = Le16(chunk + 22);
      // The extensible form names the real format in its sub-format's first two bytes.
      if (format == kFormatExtensible && size >= 40) format = Le16(chunk + 32);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The data size is clipped to the bytes present, so a size field larger than the file still
      // reads what exists.
      size = std::min(size, bytes.size() - pos - 8);
      const uint8_t* data = chunk + 8;
      recording.samples.clear();
      if (format == kFormatFloat && bits == 32) {
        recording.samples.resize(size / 4);
        std::memcpy(recording.samples.data(), data, recording.samples.size() * 4);
      } else if (format == kFormatPcm && bits == 16) {
        // 16-bit values are scaled by 1/32768, giving −1 up to just under 1.
        for (size_t i = 0; i + 1 < size; i += 2)
          recording.samples.push_back(static_cast<int16_t>(Le16(data + i)) / 32768.0f);
      } else {
        return false;
      }
      return recording.channels > 0 && recording.sampleRate > 0;
    }
    // Odd-sized chunks carry one pad byte. A fmt chunk that failed its checks is skipped here too.
    pos += 8 + size + (size & 1);
  }
  return false;
}

const std::filesystem::path& UseWaveWriter() {
  // Kept to the end of the process. The device's exit handler is registered
  // later (at its first opening), so it runs first and the writer lets go
  // of the file before the directory goes.
  static const struct TWaveWriterSetting {
    // dir is declared before file, so it is built first; file's initializer depends on that order.
    TScratchDir dir;
    std::filesystem::path file = dir / "output.wav";
    // Runs only once, on the first call, because setting is a function-local static. The config
    // file and the two environment variables must exist before OpenAL reads its settings.
    TWaveWriterSetting() {
      const std::filesystem::path config = dir / "alsoft.conf";
      std::ofstream(config) << "[general]\nfrequency = 44100\nchannels = stereo\nsample-type = float32\n"
                               "period_size = 256\n[wave]\nfile = "
                            << file.string() << "\n";
      setenv("ALSOFT_CONF", config.c_str(), 1);
      setenv("ALSOFT_DRIVERS", "wave", 1);
    }
  } setting;
  return setting.file;
}

// Returns −1 when there is no current context, or when the device lacks alcGetInteger64vSOFT. The
// clock is read in nanoseconds and converted to ms.
double DeviceClockMs() {
  ALCcontext* context = alcGetCurrentContext();
  ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
  auto getInteger64 =
      device ? reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT")) : nullptr;
  if (!getInteger64) return -1.0;
  ALCint64SOFT clockNs = 0;
  getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &clockNs);
  return static_cast<double>(clockNs) / 1e6;
}

bool WaitUntil(const std::function<bool()>& condition) {
  // The deadline is in real time, not on the writer's clock, so it still ends a wait when the
  // writer is stuck.
  const auto hung = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > hung) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool WaitOnWriter(const std::function<bool()>& condition, double withinMs) {
  // With no device open, DeviceClockMs gives −1, so the first check sees now < 0 and the wait ends
  // at once. The result is the condition's last value, not whether the wait timed out.
  const double until = DeviceClockMs() + withinMs;
  bool held = false;
  WaitUntil([&] {
    held = condition();
    if (held) return true;
    const double now = DeviceClockMs();
    return now < 0 || now >= until;
  });
  return held;
}

// The condition never holds, so this waits only on the writer's clock; it returns whether the
// clock actually moved ms further. With no device open it returns false for any positive ms.
bool LetWriterWrite(double ms) {
  const double until = DeviceClockMs() + ms;
  WaitOnWriter([] { return false; }, ms);
  return DeviceClockMs() >= until;
}

TWaveOutput::TWaveOutput() {
  // UseWaveWriter runs first so the settings exist before anything opens the device. Closing the
  // device makes the next open start a fresh file.
  UseWaveWriter();
  CloseAudioDevice();
  SetListenerGain(1.0f);
}

TWaveOutput::~TWaveOutput() { CloseAudioDevice(); }

bool TWaveOutput::DeviceIsWaveWriter() const {
  // The writer makes its file when the device opens; no other output of
  // this process ever makes it.
  return OpenAudioDevice() && std::filesystem::exists(UseWaveWriter());
}

bool TWaveOutput::Finish(TRecording& recording) {
  // The device is closed first because closing is what completes the file that is then read.
  CloseAudioDevice();
  return ReadWave(UseWaveWriter(), recording);
}

// A sine's RMS is its amplitude over √2: 0.5 gives 0.354.
double ToneRms(double amplitude) { return amplitude / std::numbers::sqrt2; }

// Example: a ratio of 0.5 gives −6.02 dB; a ratio of 0 gives negative infinity.
double ToDecibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace soundtest
