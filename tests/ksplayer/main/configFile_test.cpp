// config.ini: every key with good and bad values, the rules of keys,
// values, comments and quotes, byte-order marks and line ends, the password
// keys, the rewrite of the volume lines that keeps everything else and the
// old file's permissions, and a config.ini that is no regular file.
#include "ksplayer/main/configFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "ksplayer/playerRun.h"
#include "testsupport/fifo_guard.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

// ASCII text as UTF-16 with its byte-order mark.
std::string Utf16(const std::string& ascii, bool bigEndian) {
  // Starts with the byte-order mark for the chosen order; then each character becomes two bytes,
  // with the zero byte first in big-endian order and second in little-endian order. For example,
  // "A" big-endian is a zero byte followed by 'A'.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    bytes += bigEndian ? '\0' : c;
    bytes += bigEndian ? c : '\0';
  }
  return bytes;
}

// Reads the text into fresh values with every target given.
TStartupValues Read(const std::string& text, bool* unknown = nullptr) {
  // Fresh default values with nothing fixed; true selects the program's file targets, so every
  // key, including File and GameDataPassword, can be read.
  TStartupValues values;
  TFixedValues none;
  // LoadConfigText answers whether it met a line it did not understand; the answer is passed out
  // only when asked for.
  const bool noted = LoadConfigText(text, ConfigTargetsFor(values, none, true));
  if (unknown) *unknown = noted;
  return values;
}

TEST(ConfigFile, KeysValuesAndWarnings) {
  struct TCase {
    std::string text;
    void (*check)(const TStartupValues&);
    const char* warning;  // null: none
  };
  // A value ends at the first space unless it is quoted; within quotes, inner quotes are kept and
  // text after the closing quote is dropped. A volume outside 0 to 100, or one that is not a plain
  // number, keeps 100 without a warning, and a boolean that is not yes or no keeps its default
  // silently. An unusable Resolution, Brightness or LogLevel is warned of instead. "800x0" leaves
  // the window size at its default of 640x480.
  const std::vector<TCase> cases = {
      {"Language = Deutsch", [](const TStartupValues& v) { EXPECT_EQ(v.language, "Deutsch"); }, nullptr},
      {"language=English extra words", [](const TStartupValues& v) { EXPECT_EQ(v.language, "English"); }, nullptr},
      {"File = C:/Games/my game.kes", [](const TStartupValues& v) { EXPECT_EQ(v.gameFile, "C:/Games/my"); }, nullptr},
      {"File = \"/games/my game.kes\"", [](const TStartupValues& v) { EXPECT_EQ(v.gameFile, "/games/my game.kes"); },
       nullptr},
      {"File=\"/a \"b\" c.kes\" trailing", [](const TStartupValues& v) { EXPECT_EQ(v.gameFile, "/a \"b\" c.kes"); },
       nullptr},
      {"MusicVolume = 0", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.music, 0); }, nullptr},
      {"SOUNDVOLUME = 55", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.sound, 55); }, nullptr},
      {"SpeechVolume = 100", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.speech, 100); }, nullptr},
      {"MovieVolume=7", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.movie, 7); }, nullptr},
      {"GlobalVolume = 150", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.global, 100); }, nullptr},
      {"GlobalVolume = -5", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.global, 100); }, nullptr},
      {"MusicVolume = loud", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.music, 100); }, nullptr},
      {"MusicVolume = 50%", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.music, 100); }, nullptr},
      {"Fullscreen = No", [](const TStartupValues& v) { EXPECT_FALSE(v.fullscreen); }, nullptr},
      {"Fullscreen = maybe", [](const TStartupValues& v) { EXPECT_TRUE(v.fullscreen); }, nullptr},
      {"Intro = NO", [](const TStartupValues& v) { EXPECT_FALSE(v.intro); }, nullptr},
      {"UseTextureForWidescreen = no", [](const TStartupValues& v) { EXPECT_FALSE(v.useTextureForWidescreen); }, nullptr},
      {"Resolution = Desktop", [](const TStartupValues& v) { EXPECT_EQ(v.resolutionMode, kResolutionDesktop); }, nullptr},
      {"Resolution = game", [](const TStartupValues& v) { EXPECT_EQ(v.resolutionMode, kResolutionGame); }, nullptr},
      {"Resolution = 800x600",
       [](const TStartupValues& v) {
         // A valid size sets both the mode and the window size.
         EXPECT_EQ(v.resolutionMode, kResolutionExplicit);
         EXPECT_EQ(v.windowSize, (TSize{800, 600}));
       },
       nullptr},
      {"Resolution = 800X600", [](const TStartupValues& v) { EXPECT_EQ(v.resolutionMode, kResolutionAuto); },
       "Invalid value for parameter Resolution in config file."},
      {"Resolution = 99999x99999", [](const TStartupValues& v) { EXPECT_EQ(v.resolutionMode, kResolutionAuto); },
       "Invalid value for parameter Resolution in config file."},
      // A side of 0 is no window.
      {"Resolution = 0x0", [](const TStartupValues& v) { EXPECT_EQ(v.resolutionMode, kResolutionAuto); },
       "Invalid value for parameter Resolution in config file."},
      {"Resolution = 800x0", [](const TStartupValues& v) { EXPECT_EQ(v.windowSize, (TSize{640, 480})); },
       "Invalid value for parameter Resolution in config file."},
      {"Brightness = 80", [](const TStartupValues& v) { EXPECT_EQ(v.brightness, 80); }, nullptr},
      {"Brightness = 101", [](const TStartupValues& v) { EXPECT_EQ(v.brightness, 100); },
       "Invalid value for parameter Brightness in config file."},
      {"Brightness = dim", [](const TStartupValues& v) { EXPECT_EQ(v.brightness, 100); },
       "Invalid value for parameter Brightness in config file."},
      {"LogLevel = Warning", [](const TStartupValues& v) { EXPECT_EQ(v.logLevel, 2); }, nullptr},
      {"LogLevel = verbose", [](const TStartupValues& v) { EXPECT_EQ(v.logLevel, kLogLevelEverything); },
       "Invalid value for parameter LogLevel in config file."},
      // Keys: only from the line's start, up to a space or "=".
      {"  MusicVolume = 10", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.music, 100); }, nullptr},
      {"# MusicVolume = 10", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.music, 100); }, nullptr},
      {"'MusicVolume = 10", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.music, 100); }, nullptr},
      {";MusicVolume = 10", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.music, 100); }, nullptr},
      {"Music Volume = 10", [](const TStartupValues& v) { EXPECT_EQ(v.volumes.music, 100); }, nullptr},
      // The last valid line wins.
      {"MusicVolume = 10\nMusicVolume = 20\nMusicVolume = 300",
       [](const TStartupValues& v) { EXPECT_EQ(v.volumes.music, 20); }, nullptr},
      // CR LF and a lone CR at the end read like LF.
      {"Fullscreen = No\r\nIntro = No\r\n", [](const TStartupValues& v) { EXPECT_TRUE(!v.fullscreen && !v.intro); },
       nullptr},
      {"Resolution = 640x480\r\n", [](const TStartupValues& v) { EXPECT_EQ(v.resolutionMode, kResolutionExplicit); },
       nullptr},
      // Byte-order marks: UTF-8, UTF-16 both ways.
      {"\xEF\xBB\xBF" "Language = Fran\xC3\xA7" "ais",
       [](const TStartupValues& v) { EXPECT_EQ(v.language, "Fran\xC3\xA7" "ais"); }, nullptr},
      {Utf16("Brightness = 30\r\nIntro = No\r\n", false),
       [](const TStartupValues& v) { EXPECT_TRUE(v.brightness == 30 && !v.intro); }, nullptr},
      {Utf16("Intro = No", true), [](const TStartupValues& v) { EXPECT_FALSE(v.intro); }, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TLogCapture log;
    // Each case reads into fresh values, so no case sees another's settings.
    c.check(Read(c.text));
    if (c.warning) {
      EXPECT_TRUE(log.HasWarning(c.warning, false));
    } else {
      EXPECT_EQ(log.Count(LOG_WARNING), 0u);
    }
  }
}

// A blank line or a "#" comment counts as understood; words without "=" and an unknown key do not.
// LoadConfigFile answers false for a path that does not exist.
TEST(ConfigFile, AnswersWhetherItMetLinesItDidNotUnderstand) {
  // Starts true, so a false answer shows the call wrote it.
  bool unknown = true;
  Read("MusicVolume = 10\n\n# note\n", &unknown);
  EXPECT_FALSE(unknown);
  Read("MusicVolume = 10\njust words\n", &unknown);
  EXPECT_TRUE(unknown);
  Read("Colour = blue\n", &unknown);
  EXPECT_TRUE(unknown);
  TStartupValues values;
  TFixedValues none;
  EXPECT_FALSE(LoadConfigFile("/nonexistent/config.ini", ConfigTargetsFor(values, none, true)));
}

// Each password key is read into its own field; quotes allow a space, as for any value. No log
// record contains "Secret", the start of the first password.
TEST(ConfigFile, PasswordKeysAreReadAndNeverLogged) {
  TLogCapture log;
  const TStartupValues values =
      Read("GameDataPassword = Secret1Word\nSavegamePassword = \"with space\"\nMoviePassword=M0VIE\n");
  EXPECT_EQ(values.gameDataPassword, "Secret1Word");
  EXPECT_EQ(values.savegamePassword, "with space");
  EXPECT_EQ(values.moviePassword, "M0VIE");
  // Every record is checked, not just the warnings.
  for (const TLogRecord& record : log.Records()) EXPECT_THAT(record.text, ::testing::Not(::testing::HasSubstr("Secret")));

  // The user's file cannot change the game-data password: the game file is
  // open before that file is known.
  TStartupValues user;
  TFixedValues none;
  // false selects the user's file targets, which read SavegamePassword but leave gameDataPassword
  // unset.
  LoadConfigText("GameDataPassword = x\nSavegamePassword = y\n", ConfigTargetsFor(user, none, false));
  EXPECT_FALSE(user.gameDataPassword);
  EXPECT_EQ(user.savegamePassword, "y");
  // With a game file on the command line only the passwords are read there.
  TStartupValues program;
  // PasswordTargetsFor reads the password keys alone, so the volume keeps its default of 100.
  LoadConfigText("GameDataPassword = x\nMusicVolume = 3\n", PasswordTargetsFor(program));
  EXPECT_EQ(program.gameDataPassword, "x");
  EXPECT_EQ(program.volumes.music, 100);
}

// WriteVolumeFile drops each line that begins with one of the five volume keys, in any case,
// followed by optional spaces and "=". It keeps every other line in order, ends each with LF,
// drops a UTF-8 byte-order mark, and appends the five volume lines. A line with a leading space, a
// longer key, or no "=" is kept. An empty case has no directory at all, so the write must create
// it.
TEST(ConfigFile, VolumeRewriteKeepsEveryOtherLineAndEndsWithTheVolumes) {
  const TScratchDir scratch;
  struct TCase {
    std::string before;
    std::string after;
  };
  const TVolumes volumes{10, 20, 30, 40, 50};
  const std::string volumeLines =
      "MusicVolume = 10\nSoundVolume = 20\nSpeechVolume = 30\nMovieVolume = 40\nGlobalVolume = 50\n";
  const std::vector<TCase> cases = {
      {"", volumeLines},
      {"Language = English\r\nmusicvolume=99\r\n# note\r\nGlobalVolume = 1\r\nFullscreen = No\r\n",
       "Language = English\n# note\nFullscreen = No\n" + volumeLines},
      // Only the five keys themselves go: longer keys and lines without "="
      // are other settings or no settings at all.
      {"MusicVolumeX = 7\nSpeechVolume\nGlobalVolume=8\nMOVIEVOLUME  = 9\n SoundVolume = 1\n",
       "MusicVolumeX = 7\nSpeechVolume\n SoundVolume = 1\n" + volumeLines},
      {"\xEF\xBB\xBF" "Intro = No", "Intro = No\n" + volumeLines},
      {"a\n\nb\n", "a\n\nb\n" + volumeLines},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.before);
    // Removing the directory resets every case to the state it sets up.
    const std::filesystem::path directory = scratch / "user";
    std::filesystem::remove_all(directory);
    if (!c.before.empty()) {
      std::filesystem::create_directories(directory);
      // Written in binary so CR LF reaches the file unchanged.
      std::ofstream(directory / "config.ini", std::ios::binary) << c.before;
    }
    ASSERT_TRUE(WriteVolumeFile(directory, volumes));
    EXPECT_EQ(ReadText(directory / "config.ini"), c.after);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), std::filesystem::directory_iterator()), 1);
    // And the result reads back as written.
    EXPECT_EQ(Read(c.after).volumes, volumes);
  }
}

// A new file gets owner read and write only; an existing file keeps its mode, including any group
// or others bits. The old file holds a password line, which is why its mode matters.
TEST(ConfigFile, VolumeRewriteKeepsThePermissionsOfTheOldFile) {
  using std::filesystem::perms;
  const TScratchDir scratch;
  const TVolumes volumes{10, 20, 30, 40, 50};
  struct TCase {
    std::optional<perms> before;  // none: no file yet
    perms after;
  };
  const std::vector<TCase> cases = {
      {std::nullopt, perms::owner_read | perms::owner_write},
      {perms::owner_read | perms::owner_write, perms::owner_read | perms::owner_write},
      {perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
       perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
      {perms::owner_read | perms::owner_write | perms::group_read, perms::owner_read | perms::owner_write | perms::group_read},
  };
  for (const TCase& c : cases) {
    const std::filesystem::path directory = scratch / "user";
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    if (c.before) {
      std::ofstream(directory / "config.ini") << "SavegamePassword = secret\n";
      std::filesystem::permissions(directory / "config.ini", *c.before);
    }
    ASSERT_TRUE(WriteVolumeFile(directory, volumes));
    // In octal when it fails, as a user would read permissions.
    EXPECT_EQ(static_cast<int>(std::filesystem::status(directory / "config.ini").permissions() & perms::all),
              static_cast<int>(c.after))
        << std::oct << "before: " << static_cast<int>(c.before.value_or(perms::none)) << " after: "
        << static_cast<int>(c.after);
  }
}

// A settings file of some length, as a user's grows with comments and keys.
TEST(ConfigFile, AVolumeRewriteCutShortNeverReplacesTheOldFile) {
  // Sixty lines of notes make the old file larger than the five volume lines.
  const TScratchDir scratch;
  std::string settings;
  for (int i = 0; i < 60; ++i) settings += "# line " + std::to_string(i) + " of the user's own notes\n";
  settings += "Language = English\nMusicVolume = 3\n";
  // The old content is passed as bytes along with the write to run; the write is expected to leave
  // that file in place when it is cut short.
  ExpectCutWritesKeepTheOldFile(scratch / "config.ini", std::vector<uint8_t>(settings.begin(), settings.end()),
                                [&] { return WriteVolumeFile(scratch.Path(), TVolumes{10, 20, 30, 40, 50}); });
}

// A FIFO in config.ini's place is read as no file at all, and the volumes
// are not written over it: neither waits for a writer.
TEST(ConfigFile, AFifoInItsPlaceIsNeitherWaitedForNorReplaced) {
  const TScratchDir scratch;
  const std::filesystem::path fifo = scratch / "config.ini";
  // A FIFO with owner read and write stands where config.ini would be.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  TStartupValues values;
  TFixedValues none;
  // Both start true, so false answers show the calls returned them.
  bool loaded = true, written = true;
  // Each call runs inside ReturnsWithoutWaiting, which is given the FIFO's path.
  ASSERT_TRUE(ReturnsWithoutWaiting([&] { loaded = LoadConfigFile(fifo, ConfigTargetsFor(values, none, true)); }, fifo));
  ASSERT_TRUE(ReturnsWithoutWaiting([&] { written = WriteVolumeFile(scratch.Path(), TVolumes{1, 2, 3, 4, 5}); }, fifo));
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(written);
  // The FIFO is still in place, not replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

}  // namespace
