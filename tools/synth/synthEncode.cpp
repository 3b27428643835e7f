// Format choice, WAV writing and the file helper of the synthesiser.
#include "synth/synthEncode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace synth {

namespace {

// The 44-byte header of a 16-bit PCM WAV file.
constexpr size_t kWavHeaderSize = 44;

// Stores the low bytes of value, least significant first: PutLe(p, 0x12345678, 2) writes 0x78 then
// 0x56.
void PutLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool FormatFromExtension(const std::filesystem::path& path, TFileFormat& format) {
  // Lower-cased first, so ".WAV" matches ".wav". A path without an extension gives an empty
  // string, which matches nothing.
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::pair<const char*, TFileFormat> kExtensions[] = {
      {".wav", TFileFormat::kWav},   {".ogg", TFileFormat::kOggVorbis}, {".opus", TFileFormat::kOggOpus},
      {".mp3", TFileFormat::kMp3},   {".flac", TFileFormat::kFlac},     {".aac", TFileFormat::kAacAdts},
      {".m4a", TFileFormat::kM4a},
  };
  for (const auto& [name, value] : kExtensions) {
    if (extension == name) {
      format = value;
      return true;
    }
  }
  return false;
}

// These names appear in error texts and in the file name synthFfmpeg hands to the muxer. "?" is
// reached only for a value outside the enum.
const char* FormatName(TFileFormat format) {
  switch (format) {
    case TFileFormat::kWav: return "wav";
    case TFileFormat::kOggVorbis: return "vorbis";
    case TFileFormat::kOggOpus: return "opus";
    case TFileFormat::kMp3: return "mp3";
    case TFileFormat::kFlac: return "flac";
    case TFileFormat::kAacAdts: return "aac";
    case TFileFormat::kM4a: return "m4a";
  }
  return "?";
}

std::vector<uint8_t> EncodeWav(const TPcm& pcm) {
  // Two bytes per sample, with every channel's samples counted.
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  std::vector<uint8_t> out(kWavHeaderSize + dataBytes);
  uint8_t* header = out.data();
  std::memcpy(header, "RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: the remaining 36 header bytes plus the
  // data.
  PutLe(header + 4, 36 + dataBytes, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLe(header + 16, 16, 4);
  PutLe(header + 20, 1, 2);  // PCM
  PutLe(header + 22, static_cast<uint32_t>(pcm.channels), 2);
  PutLe(header + 24, static_cast<uint32_t>(pcm.sampleRate), 4);
  // The byte rate is rate × channels × 2: 44100 Hz stereo gives 176400.
  PutLe(header + 28, static_cast<uint32_t>(pcm.sampleRate * pcm.channels * 2), 4);
  PutLe(header + 32, static_cast<uint32_t>(pcm.channels * 2), 2);
  PutLe(header + 34, 16, 2);
  std::memcpy(header + 36, "data", 4);
  PutLe(header + 40, dataBytes, 4);
  uint8_t* sample = header + kWavHeaderSize;
  for (float value : pcm.samples) {
    // Clamped to -1..1, then scaled and rounded half away from zero. So -1 becomes -32767 and 0.5
    // becomes 16384 (16383.5 rounded up).
    const long level = std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
    // Going through int16_t keeps the two's-complement bits, so -1 is stored as FF FF.
    PutLe(sample, static_cast<uint32_t>(static_cast<int16_t>(level)), 2);
    sample += 2;
  }
  return out;
}

bool Encode(const TPcm& pcm, TFileFormat format, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  // Checked once for every format, so no encoder sees a zero rate or channel count.
  if (pcm.channels < 1 || pcm.sampleRate < 1) {
    error = "no channels or no sample rate";
    return false;
  }
  switch (format) {
    case TFileFormat::kWav: out = EncodeWav(pcm); return true;
    case TFileFormat::kOggVorbis: return EncodeVorbis(pcm, out, error);
    // MP3, FLAC, AAC, M4A and Opus all go through FFmpeg.
    default: return EncodeWithFfmpeg(pcm, format, out, error);
  }
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // trunc drops any old content. The stream's state after flush is false if the open, the write or
  // the flush failed.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

}  // namespace synth
