// Format choice, WAV writing and the file helper of the synthesiser.
#include "synth/synthEncode.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace synth {

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool FormatFromExtension(const std::filesystem::path& path, TFileFormat& format) {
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
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  PutLe(out, 36 + dataBytes, 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, static_cast<uint32_t>(pcm.channels), 2);
  PutLe(out, static_cast<uint32_t>(pcm.sampleRate), 4);
  PutLe(out, static_cast<uint32_t>(pcm.sampleRate * pcm.channels * 2), 4);
  PutLe(out, static_cast<uint32_t>(pcm.channels * 2), 2);
  PutLe(out, 16, 2);
  PutTag(out, "data");
  PutLe(out, dataBytes, 4);
  for (float sample : pcm.samples) {
    const long value = std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
    PutLe(out, static_cast<uint32_t>(static_cast<int16_t>(value)), 2);
  }
  return out;
}

bool Encode(const TPcm& pcm, TFileFormat format, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  if (pcm.channels < 1 || pcm.sampleRate < 1) {
    error = "no channels or no sample rate";
    return false;
  }
  switch (format) {
    case TFileFormat::kWav: out = EncodeWav(pcm); return true;
    case TFileFormat::kOggVorbis: return EncodeVorbis(pcm, out, error);
    default: return EncodeWithFfmpeg(pcm, format, out, error);
  }
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

}  // namespace synth
