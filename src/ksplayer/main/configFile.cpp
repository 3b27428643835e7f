// Reading and rewriting config.ini.
#include "ksplayer/main/configFile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "baselib/file.h"
#include "baselib/log.h"
#include "baselib/standardpaths.h"
#include "baselib/utf8decode.h"
#include "platform/userdirs.h"

namespace {

constexpr const char* kConfigFileName = "config.ini";
// These five keys are the ones WriteVolumeFile drops from the old text and then writes anew at the
// end.
constexpr const char* kVolumeKeys[] = {"MusicVolume", "SoundVolume", "SpeechVolume", "MovieVolume",
                                       "GlobalVolume"};
// A file that did not exist is made readable by its user only: it may come
// to hold the savegame password. An existing file keeps its permission.
constexpr unsigned kNewFilePermissions = 0600;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Empty text gives no lines, and a final LF adds no empty line. "a\n\nb" gives "a", "", "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A line ended with CR LF reads like one ended with LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The key of a setting line: the text from the line's start up to the first
// space or the "=" at `equals`, whichever comes first.
std::string KeyOf(const std::string& line, size_t equals) {
  // Only a space ends the key, not a tab. "Music Volume=5" gives the key "Music", and
  // "Language\t=en" gives "Language\t", which matches no known key.
  size_t keyEnd = 0;
  while (keyEnd < equals && line[keyEnd] != ' ') ++keyEnd;
  return line.substr(0, keyEnd);
}

// A line the reader takes as one of the five volumes: a rewrite replaces it.
bool IsVolumeLine(const std::string& line) {
  // The match ignores case, as LoadConfigText does, so every line the reader would take as a
  // volume is removed on rewrite.
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  const std::string key = KeyOf(line, equals);
  for (const char* volumeKey : kVolumeKeys)
    if (EqualsNoCase(key, volumeKey)) return true;
  return false;
}

void SetPercent(int* target, const std::string& value) {
  long number = 0;
  // A value outside 0 to 100, a value that is not a whole number, or a null target leaves the
  // volume as it was, without a warning.
  if (target && ParseWholeNumber(value, number) && number >= 0 && number <= 100) *target = static_cast<int>(number);
}

// The value of a key that may be quoted: the text between the first and the
// last double quote of the line when it holds one, else the first word.
std::string QuotedOrWord(const std::string& line, const std::string& word) {
  // The quotes are searched for in the whole line. File = "My Game.kes" gives My Game.kes, while a
  // line with a single quote gives an empty string.
  const size_t first = line.find('"');
  if (first == std::string::npos) return word;
  const size_t last = line.rfind('"');
  return last > first ? line.substr(first + 1, last - first - 1) : std::string();
}

// Puts size bytes together into one number. Little-endian bytes 0x41 0x00 give 0x0041. The caller
// keeps at + size within the bytes.
uint32_t ReadUnit(const std::string& bytes, size_t at, int size, bool bigEndian) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[at + (bigEndian ? i : size - 1 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

std::string DecodeUtf16(const std::string& bytes, size_t start, bool bigEndian) {
  std::string text;
  for (size_t at = start; at + 1 < bytes.size(); at += 2) {
    uint32_t unit = ReadUnit(bytes, at, 2, bigEndian);
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. A trailing odd byte is ignored by the loop condition.
    if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < bytes.size()) {
      const uint32_t low = ReadUnit(bytes, at + 2, 2, bigEndian);
      if (low >= 0xDC00 && low < 0xE000) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    AppendUtf8(text, static_cast<long>(unit));  // lone surrogates are dropped
  }
  return text;
}

std::string DecodeUtf32(const std::string& bytes, size_t start, bool bigEndian) {
  std::string text;
  // One to three bytes left over at the end are ignored.
  for (size_t at = start; at + 3 < bytes.size(); at += 4) AppendUtf8(text, static_cast<long>(ReadUnit(bytes, at, 4, bigEndian)));
  return text;
}

// Compares bytes as unsigned, so a char holding 0xFF matches 0xFF; text shorter than the prefix
// never matches.
bool StartsWith(const std::string& bytes, std::initializer_list<unsigned char> prefix) {
  if (bytes.size() < prefix.size()) return false;
  size_t i = 0;
  for (unsigned char byte : prefix)
    if (static_cast<unsigned char>(bytes[i++]) != byte) return false;
  return true;
}

// Through TFile, which opens regular files only: a config.ini that is a
// FIFO would otherwise hold every start until a writer came.
bool ReadWholeFile(const std::filesystem::path& file, std::string& bytes) {
  TFile in;
  if (!in.OpenRead(file)) return false;
  bytes.resize(static_cast<size_t>(in.GetLength()));
  // The buffer is sized from the length first. False when the file does not open or fewer bytes
  // than its length are read.
  return in.Read(bytes.data(), in.GetLength()) == in.GetLength();
}

}  // namespace

std::string DecodeTextWithByteOrderMark(const std::string& bytes) {
  // UTF-32 first: its little-endian mark begins like UTF-16's.
  if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return DecodeUtf32(bytes, 4, false);
  if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return DecodeUtf32(bytes, 4, true);
  // A UTF-8 mark is only cut off, and text without any mark is returned as it is.
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return bytes.substr(3);
  if (StartsWith(bytes, {0xFF, 0xFE})) return DecodeUtf16(bytes, 2, false);
  if (StartsWith(bytes, {0xFE, 0xFF})) return DecodeUtf16(bytes, 2, true);
  return bytes;
}

// True when any line was not understood: a line without "=" or one with an unknown key. Empty
// lines and lines starting with ' or # are skipped. A value is the first word after "=", and a key
// given twice keeps its later value.
bool LoadConfigText(const std::string& bytes, const TConfigTargets& targets) {
  bool unknownLines = false;
  for (const std::string& line : SplitLines(DecodeTextWithByteOrderMark(bytes))) {
    if (line.empty() || line[0] == '\'' || line[0] == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      unknownLines = true;
      continue;
    }
    const std::string key = KeyOf(line, equals);
    size_t valueStart = equals + 1;
    while (valueStart < line.size() && IsSpace(line[valueStart])) ++valueStart;
    size_t valueEnd = valueStart;
    while (valueEnd < line.size() && !IsSpace(line[valueEnd])) ++valueEnd;
    const std::string value = line.substr(valueStart, valueEnd - valueStart);

    if (EqualsNoCase(key, "Language")) {
      if (targets.language) *targets.language = value;
    } else if (EqualsNoCase(key, "File")) {
      if (targets.gameFile) *targets.gameFile = QuotedOrWord(line, value);
    } else if (EqualsNoCase(key, "MusicVolume")) {
      SetPercent(targets.musicVolume, value);
    } else if (EqualsNoCase(key, "SoundVolume")) {
      SetPercent(targets.soundVolume, value);
    } else if (EqualsNoCase(key, "SpeechVolume")) {
      SetPercent(targets.speechVolume, value);
    } else if (EqualsNoCase(key, "MovieVolume")) {
      SetPercent(targets.movieVolume, value);
    } else if (EqualsNoCase(key, "GlobalVolume")) {
      SetPercent(targets.globalVolume, value);
    } else if (EqualsNoCase(key, "Fullscreen")) {
      if (targets.fullscreen) ParseTwoWords(value, "Yes", "No", *targets.fullscreen);
    } else if (EqualsNoCase(key, "Intro")) {
      if (targets.intro) ParseTwoWords(value, "Yes", "No", *targets.intro);
    } else if (EqualsNoCase(key, "UseTextureForWidescreen")) {
      if (targets.useTextureForWidescreen) ParseTwoWords(value, "Yes", "No", *targets.useTextureForWidescreen);
    } else if (EqualsNoCase(key, "Resolution")) {
      // The parse works on copies, so a bad value leaves both the mode and the window size
      // unchanged.
      if (targets.resolutionMode && targets.windowSize) {
        int mode = *targets.resolutionMode;
        TSize size = *targets.windowSize;
        if (ParseResolutionValue(value, mode, size)) {
          *targets.resolutionMode = mode;
          *targets.windowSize = size;
        } else {
          LOG_WARN("Invalid value for parameter Resolution in config file.");
        }
      }
    } else if (EqualsNoCase(key, "Brightness")) {
      if (targets.brightness) {
        long number = 0;
        // Unlike the volumes, a brightness outside 0 to 100 is logged as a warning.
        if (ParseWholeNumber(value, number) && number >= 0 && number <= 100) {
          *targets.brightness = static_cast<int>(number);
        } else {
          LOG_WARN("Invalid value for parameter Brightness in config file.");
        }
      }
    } else if (EqualsNoCase(key, "LogLevel")) {
      if (targets.logLevel) {
        const int level = ParseLogLevelName(value);
        // A negative result marks a name ParseLogLevelName did not know.
        if (level < 0) {
          LOG_WARN("Invalid value for parameter LogLevel in config file.");
        } else {
          *targets.logLevel = level;
        }
      }
    } else if (EqualsNoCase(key, "GameDataPassword")) {
      // Passwords may be quoted so that spaces inside them are kept.
      if (targets.gameDataPassword) *targets.gameDataPassword = QuotedOrWord(line, value);
    } else if (EqualsNoCase(key, "SavegamePassword")) {
      if (targets.savegamePassword) *targets.savegamePassword = QuotedOrWord(line, value);
    } else if (EqualsNoCase(key, "MoviePassword")) {
      if (targets.moviePassword) *targets.moviePassword = QuotedOrWord(line, value);
    } else {
      unknownLines = true;
    }
  }
  return unknownLines;
}

bool LoadConfigFile(const std::filesystem::path& file, const TConfigTargets& targets) {
  std::string bytes;
  // False both when the file cannot be read and when every line was known.
  if (!ReadWholeFile(file, bytes)) return false;
  return LoadConfigText(bytes, targets);
}

bool WriteVolumeFile(const std::filesystem::path& directory, const TVolumes& volumes) {
  const std::filesystem::path file = directory / kConfigFileName;
  if (!IsExistingDirectory(directory.string()) && !CreateDirectoryTree(directory.string(), 0777)) {
    LOG_ERR("cannot create directory (%s) for logfile", directory.c_str());
    return false;
  }
  std::string bytes;
  std::error_code error;
  // The error_code form does not throw; an error reads as a missing file, so the text then starts
  // empty.
  const bool existed = std::filesystem::exists(file, error);
  // An existing file that cannot be read is left untouched, so its other settings are not lost.
  if (existed && !ReadWholeFile(file, bytes)) {
    LOG_ERR("Cannot read '%s': the volumes are not saved.", file.c_str());
    return false;
  }

  std::string text;
  // Every line that is not a volume, including comments and unknown lines, is kept in its order.
  // The file is written back as text with LF endings and without the old byte order mark, and the
  // five new volume lines go at the end.
  for (const std::string& line : SplitLines(DecodeTextWithByteOrderMark(bytes)))
    if (!IsVolumeLine(line)) text += line + "\n";
  char lines[256];
  // Each of the five lines is at most about 27 characters even for the widest int, so 256 bytes
  // hold them all.
  std::snprintf(lines, sizeof lines,
                "MusicVolume = %d\nSoundVolume = %d\nSpeechVolume = %d\nMovieVolume = %d\nGlobalVolume = %d\n",
                volumes.music, volumes.sound, volumes.speech, volumes.movie, volumes.global);
  text += lines;

  TFile out;
  if (!out.OpenReplacing(file, kNewFilePermissions)) return false;
  out.Write(text.data(), static_cast<int64_t>(text.size()));
  // The answer is Commit's result.
  return out.Commit();
}

// Uses the standard config directory, which WriteVolumeFile creates if it is missing.
bool WriteVolume(const TVolumes& volumes) { return WriteVolumeFile(TStandardPaths().GetConfigDir(), volumes); }
