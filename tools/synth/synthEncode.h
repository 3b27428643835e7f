// Encodes synthesised sounds into the file formats the player plays: WAV by
// hand, Ogg Vorbis through libvorbisenc, and MP3, FLAC, AAC (raw ADTS or in
// an M4A file) and Ogg Opus through FFmpeg's encoders and muxers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "synth/synthSignal.h"

namespace synth {

enum class TFileFormat { kWav, kOggVorbis, kOggOpus, kMp3, kFlac, kAacAdts, kM4a };

// By extension: ".wav", ".ogg", ".opus", ".mp3", ".flac", ".aac", ".m4a".
bool FormatFromExtension(const std::filesystem::path& path, TFileFormat& format);
const char* FormatName(TFileFormat format);

// The whole file in out; false with a reason in error. Opus takes 48000 Hz
// only; MP3 and Opus take one or two channels.
bool Encode(const TPcm& pcm, TFileFormat format, std::vector<uint8_t>& out, std::string& error);

// 16-bit PCM WAV.
std::vector<uint8_t> EncodeWav(const TPcm& pcm);
bool EncodeVorbis(const TPcm& pcm, std::vector<uint8_t>& out, std::string& error);
bool EncodeWithFfmpeg(const TPcm& pcm, TFileFormat format, std::vector<uint8_t>& out, std::string& error);

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace synth
