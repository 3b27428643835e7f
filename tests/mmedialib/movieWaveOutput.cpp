// Wave-file capture of the movie tests.
#include "movieWaveOutput.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "mmedialib/movieAudioContext.h"
#include "mmedialib/movieClock.h"

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

TMovieWaveOutput::TMovieWaveOutput() : file_(dir_ / "output.wav") {
  const auto config = dir_ / "alsoft.conf";
  // Short periods keep the file's time line close to the mixer's; 16-bit
  // stereo keeps the reader simple.
  std::ofstream(config) << "[general]\nfrequency = 44100\nperiod_size = 256\nsample-type = int16\n"
                        << "channels = stereo\n[wave]\nfile = " << file_.string() << "\n";
  setenv("ALSOFT_CONF", config.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
}

bool TMovieWaveOutput::Open() {
  if (!OpenMovieAudioContext()) return false;
  openedAt_ = MovieTimeNow();
  // The writer creates its file as the device starts.
  std::error_code error;
  return std::filesystem::exists(file_, error);
}

bool TMovieWaveOutput::Finish() {
  CloseMovieAudioContext();
  const std::vector<uint8_t> bytes = ReadBytes(file_);
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4))
    return false;
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = Le32(&bytes[at + 4]);
    const uint8_t* body = &bytes[at + 8];
    const size_t room = bytes.size() - (at + 8);
    if (!std::memcmp(&bytes[at], "fmt ", 4) && room >= 16) {
      channels = Le16(body + 2);
      rate = static_cast<int>(Le32(body + 4));
      bits = Le16(body + 14);
    } else if (!std::memcmp(&bytes[at], "data", 4)) {
      if (channels <= 0 || bits != 16) return false;
      const size_t length = std::min<size_t>(size, room);
      const size_t frames = length / (2 * channels);
      left.resize(frames);
      for (size_t i = 0; i < frames; ++i)
        left[i] = static_cast<int16_t>(Le16(body + i * 2 * channels));
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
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
