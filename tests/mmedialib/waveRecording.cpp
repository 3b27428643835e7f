// Wave-file capture through OpenAL Soft's "wave" driver and the measures
// the output tests take of it.
#include "mmedialib/waveRecording.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

#include "mmedialib/audioDevice.h"

namespace soundtest {

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

double TRecording::DurationMs() const {
  return channels > 0 && sampleRate > 0 ? 1000.0 * static_cast<double>(samples.size() / channels) / sampleRate
                                        : 0.0;
}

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
  const int64_t from = std::max<int64_t>(1, static_cast<int64_t>(fromMs * sampleRate / 1000.0));
  const int64_t to = std::min<int64_t>(frames, static_cast<int64_t>(toMs * sampleRate / 1000.0));
  double largest = 0.0;
  for (int64_t i = from; i < to; ++i)
    largest = std::max<double>(largest, std::fabs(samples[static_cast<size_t>(i * channels + channel)] -
                                                  samples[static_cast<size_t>((i - 1) * channels + channel)]));
  return largest;
}

bool ReadWave(const std::filesystem::path& path, TRecording& recording) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4))
    return false;
  uint16_t format = 0, bits = 0;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    size_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && pos + 8 + size <= bytes.size()) {
      format = Le16(chunk + 8);
      recording.channels = Le16(chunk + 10);
      recording.sampleRate = static_cast<int>(Le32(chunk + 12));
      bits = Le16(chunk + 22);
      // The extensible form names the real format in its sub-format's first two bytes.
      if (format == kFormatExtensible && size >= 40) format = Le16(chunk + 32);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      size = std::min(size, bytes.size() - pos - 8);
      const uint8_t* data = chunk + 8;
      recording.samples.clear();
      if (format == kFormatFloat && bits == 32) {
        recording.samples.resize(size / 4);
        std::memcpy(recording.samples.data(), data, recording.samples.size() * 4);
      } else if (format == kFormatPcm && bits == 16) {
        for (size_t i = 0; i + 1 < size; i += 2)
          recording.samples.push_back(static_cast<int16_t>(Le16(data + i)) / 32768.0f);
      } else {
        return false;
      }
      return recording.channels > 0 && recording.sampleRate > 0;
    }
    pos += 8 + size + (size & 1);
  }
  return false;
}

TWaveOutput::TWaveOutput(const std::string& settings) : file_(dir_ / "output.wav") {
  const std::filesystem::path config = dir_ / "alsoft.conf";
  std::ofstream out(config);
  out << "[general]\n" << settings << "[wave]\nfile = " << file_.string() << "\n";
  out.close();
  setenv("ALSOFT_CONF", config.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
}

double TWaveOutput::DeviceClockMs() {
  ALCcontext* context = alcGetCurrentContext();
  ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
  auto getInteger64 =
      device ? reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT")) : nullptr;
  if (!getInteger64) return -1.0;
  ALCint64SOFT clockNs = 0;
  getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &clockNs);
  return static_cast<double>(clockNs) / 1e6;
}

TWaveOutput::~TWaveOutput() { CloseAudioDevice(); }

bool TWaveOutput::DeviceIsWaveWriter() const {
  // The writer makes its file when the device opens.
  return OpenAudioDevice() && std::filesystem::exists(file_);
}

bool TWaveOutput::Finish(TRecording& recording) {
  CloseAudioDevice();
  return ReadWave(file_, recording);
}

double ToneRms(double amplitude) { return amplitude / std::numbers::sqrt2; }

double ToDecibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace soundtest
