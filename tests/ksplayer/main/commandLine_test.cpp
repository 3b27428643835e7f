// The command line: every switch and option in both forms, the values the
// start-up takes from them, the warnings for invalid ones, and which values
// the command line fixes against config.ini.
#include "ksplayer/main/commandLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ksplayer/main/configFile.h"
#include "ksplayer/main/startupOptions.h"
#include "testsupport/log_capture.h"

namespace {

using ::testing::HasSubstr;

// Parses the arguments and then applies them to fresh default start-up values, marking in fixed
// each value the command line set. The parse is checked with EXPECT, not ASSERT, so after a
// refusal the values are still applied from whatever commandLine holds, and the caller's own
// checks still run and report.
TStartupValues Apply(const std::vector<std::string>& arguments, TFixedValues& fixed, TLogCapture& log) {
  TCommandLine commandLine;
  std::string report;
  EXPECT_TRUE(ParseCommandLine(arguments, commandLine, report)) << report;
  TStartupValues values;
  ApplyCommandLine(commandLine, values, fixed);
  return values;
}

// Each case gives one switch or option in its short or long form, with the value either after "="
// or as the next argument, and checks only the fields that form should set. The lambdas capture
// nothing, so they convert to the plain function pointer in TCase.
TEST(CommandLine, ShortAndLongFormsOfEveryOption) {
  struct TCase {
    std::vector<std::string> arguments;
    void (*check)(const TCommandLine&);
  };
  // Covers a value with a space kept as one argument, savegame 0 and 2147483647 as the ends of the
  // accepted range, and mode names kept as typed ("Game" stays "Game"; case is only resolved when
  // the values are applied). It also covers a game file given before an option, and "--" turning
  // the next argument into the game file even when it starts with a dash. "-ns" with "--novideos"
  // shows that an unnamed switch such as window stays off; with no arguments the optional fields
  // stay empty.
  const std::vector<TCase> cases = {
      {{"-w"}, [](const TCommandLine& c) { EXPECT_TRUE(c.window); }},
      {{"--window"}, [](const TCommandLine& c) { EXPECT_TRUE(c.window); }},
      {{"-ns", "--novideos"}, [](const TCommandLine& c) { EXPECT_TRUE(c.noSounds && c.noVideos && !c.window); }},
      {{"--nosounds", "-nv"}, [](const TCommandLine& c) { EXPECT_TRUE(c.noSounds && c.noVideos); }},
      {{"-r", "640x480"}, [](const TCommandLine& c) { EXPECT_EQ(c.resolution, "640x480"); }},
      {{"--resolution=desktop"}, [](const TCommandLine& c) { EXPECT_EQ(c.resolution, "desktop"); }},
      {{"-r=Game"}, [](const TCommandLine& c) { EXPECT_EQ(c.resolution, "Game"); }},
      {{"-utw", "false"}, [](const TCommandLine& c) { EXPECT_EQ(c.useTextureForWidescreen, "false"); }},
      {{"--usetexforwidescreen", "true"}, [](const TCommandLine& c) { EXPECT_EQ(c.useTextureForWidescreen, "true"); }},
      {{"-ll", "error"}, [](const TCommandLine& c) { EXPECT_EQ(c.logLevel, "error"); }},
      {{"--loglevel", "Info"}, [](const TCommandLine& c) { EXPECT_EQ(c.logLevel, "Info"); }},
      {{"-lf", "/tmp/a b.log"}, [](const TCommandLine& c) { EXPECT_EQ(c.logFile, "/tmp/a b.log"); }},
      {{"--logfile=x.log"}, [](const TCommandLine& c) { EXPECT_EQ(c.logFile, "x.log"); }},
      {{"-s", "3"}, [](const TCommandLine& c) { EXPECT_EQ(c.savegame, 3); }},
      {{"--savegame", "0"}, [](const TCommandLine& c) { EXPECT_EQ(c.savegame, 0); }},
      {{"-s", "2147483647"}, [](const TCommandLine& c) { EXPECT_EQ(c.savegame, 2147483647); }},
      {{"-g", "opengl"}, [](const TCommandLine& c) { EXPECT_EQ(c.graphics, "opengl"); }},
      {{"--graphics", "x"}, [](const TCommandLine& c) { EXPECT_EQ(c.graphics, "x"); }},
      {{"-l", "Deutsch"}, [](const TCommandLine& c) { EXPECT_EQ(c.language, "Deutsch"); }},
      {{"--language=English"}, [](const TCommandLine& c) { EXPECT_EQ(c.language, "English"); }},
      {{"-uld", "false"}, [](const TCommandLine& c) { EXPECT_EQ(c.useLocalDir, "false"); }},
      {{"--uselocaldir", "true"}, [](const TCommandLine& c) { EXPECT_EQ(c.useLocalDir, "true"); }},
      {{"game.kes", "-w"}, [](const TCommandLine& c) { EXPECT_EQ(c.gameFile, "game.kes"); }},
      {{"--", "-odd name.kes"}, [](const TCommandLine& c) { EXPECT_EQ(c.gameFile, "-odd name.kes"); }},
      {{}, [](const TCommandLine& c) { EXPECT_FALSE(c.gameFile || c.window || c.resolution); }},
  };
  for (const TCase& c : cases) {
    // The first argument names the case in a failure; an empty list has no front(), hence
    // "(none)".
    SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.front());
    TCommandLine commandLine;
    std::string report;
    // ASSERT inside the loop returns from the whole test, so a refused case also skips every later
    // case.
    ASSERT_TRUE(ParseCommandLine(c.arguments, commandLine, report)) << report;
    c.check(commandLine);
  }
}

// Every refused command line makes ParseCommandLine answer false with a report holding the reason
// and the full usage. The refusals covered are numbers with extra characters, empty numbers,
// negative numbers or numbers above the int range, a missing value, a value on a switch, a second
// game file, and a wrong count of dashes. "-h" is refused too, its report being the usage alone.
TEST(CommandLine, RefusedFormsReportWhyWithTheUsage) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "Unknown option '--bogus'"},
      {{"--w"}, "Unknown option '--w'"},          // a short name needs one dash
      {{"-window"}, "Unknown option '-window'"},  // a long name needs two
      {{"-s", "3x"}, "'3x' is not a correct numeric value for option '-s'."},
      {{"-s", ""}, "'' is not a correct numeric value for option '-s'."},
      {{"--savegame=99999999999999999999"}, "is not a correct numeric value"},
      // A slot is 0 or more and fits an int: anything else names no savegame.
      {{"-s", "-1"}, "'-1' is not a correct numeric value for option '-s'."},
      {{"--savegame=-7"}, "'-7' is not a correct numeric value for option '--savegame'."},
      {{"-s", "2147483648"}, "'2147483648' is not a correct numeric value for option '-s'."},
      {{"-l"}, "Option '-l' requires a value."},
      {{"--nosounds=1"}, "Option '--nosounds' does not take a value."},
      {{"a.kes", "b.kes"}, "Unexpected parameter 'b.kes'"},
      {{"-h"}, "Usage: ksplayer"},
  };
  for (const auto& [arguments, reason] : cases) {
    SCOPED_TRACE(arguments.front());
    TCommandLine commandLine;
    std::string report;
    EXPECT_FALSE(ParseCommandLine(arguments, commandLine, report));
    EXPECT_THAT(report, HasSubstr(reason));
    // The usage's line for the last option is in each report, so the whole usage is appended even
    // after a reason.
    EXPECT_THAT(report, HasSubstr("-uld, --uselocaldir"));
  }
}

// For each case, one start-up value and its fixed flag are checked, along with the warnings: the
// named warning when one is expected, otherwise no warning at all. An unusable value is warned of
// but still marked fixed while the default stays; for example "16385x600" leaves kResolutionAuto
// with fixed.resolution set. Log level names are read in any case: "error" gives 1, "warning" 2,
// "INFO" 5, and an unknown name leaves kLogLevelEverything. Booleans take only true or false in
// any case, so "no" and "0" are warned of.
TEST(CommandLine, ValuesWarningsAndWhatItFixes) {
  struct TCase {
    std::vector<std::string> arguments;
    void (*check)(const TStartupValues&, const TFixedValues&);
    const char* warning;  // null: none
  };
  const std::vector<TCase> cases = {
      {{"-w"}, [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(!v.fullscreen && f.fullscreen); },
       nullptr},
      {{}, [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(v.fullscreen && !f.fullscreen); }, nullptr},
      {{"-r", "DESKTOP"},
       [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(v.resolutionMode == kResolutionDesktop && f.resolution); },
       nullptr},
      {{"-r", "game"}, [](const TStartupValues& v, const TFixedValues&) { EXPECT_EQ(v.resolutionMode, kResolutionGame); },
       nullptr},
      {{"-r", "1024x600"},
       [](const TStartupValues& v, const TFixedValues&) {
         // Only a lower-case "x" separates width and height.
         EXPECT_EQ(v.resolutionMode, kResolutionExplicit);
         EXPECT_EQ(v.windowSize, (TSize{1024, 600}));
       },
       nullptr},
      {{"-r", "16384x16384"},
       [](const TStartupValues& v, const TFixedValues&) { EXPECT_EQ(v.windowSize, (TSize{16384, 16384})); }, nullptr},
      // No window has a side above 16384: such a size is refused like a bad one.
      {{"-r", "16385x600"},
       [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(v.resolutionMode == kResolutionAuto && f.resolution); },
       "Invalid value for command line parameter 'resolution'."},
      {{"-r", "2000000000x2000000000"},
       [](const TStartupValues& v, const TFixedValues&) { EXPECT_EQ(v.resolutionMode, kResolutionAuto); },
       "Invalid value for command line parameter 'resolution'."},
      // A capital X is no size; the mode stays, but the value is fixed.
      {{"-r", "1024X600"},
       [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(v.resolutionMode == kResolutionAuto && f.resolution); },
       "Invalid value for command line parameter 'resolution'."},
      {{"-utw", "FALSE"}, [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(!v.useTextureForWidescreen && f.useTextureForWidescreen); },
       nullptr},
      {{"-utw", "no"}, [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(v.useTextureForWidescreen && f.useTextureForWidescreen); },
       "Invalid value for command line parameter 'usetexforwidescreen'."},
      {{"-ll", "warning"}, [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(v.logLevel == 2 && f.logLevel); },
       nullptr},
      {{"-ll", "Error"}, [](const TStartupValues& v, const TFixedValues&) { EXPECT_EQ(v.logLevel, 1); }, nullptr},
      {{"-ll", "INFO"}, [](const TStartupValues& v, const TFixedValues&) { EXPECT_EQ(v.logLevel, 5); }, nullptr},
      {{"-ll", "debug"}, [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(v.logLevel == kLogLevelEverything && f.logLevel); },
       "Invalid value for command line parameter 'loglevel'."},
      {{"-uld", "false"}, [](const TStartupValues& v, const TFixedValues&) { EXPECT_FALSE(v.useLocalDir); }, nullptr},
      {{"-uld", "0"}, [](const TStartupValues& v, const TFixedValues&) { EXPECT_TRUE(v.useLocalDir); },
       "Invalid value for command line parameter 'uselocaldir'."},
      {{"-s", "4"}, [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(v.savegameSlot == 4 && f.savegame); },
       nullptr},
      {{"-l", "Deutsch"}, [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(v.language == "Deutsch" && f.language); },
       nullptr},
      {{"-ns", "-nv"}, [](const TStartupValues& v, const TFixedValues&) { EXPECT_TRUE(v.noSounds && v.noVideos); }, nullptr},
      {{"-lf", "early.log"}, [](const TStartupValues& v, const TFixedValues&) { EXPECT_EQ(v.logFile, "early.log"); }, nullptr},
      {{"my game.kes"}, [](const TStartupValues& v, const TFixedValues& f) { EXPECT_TRUE(v.gameFile == "my game.kes" && f.gameFile); },
       nullptr},
  };
  for (const TCase& c : cases) {
    // The last argument is shown, since in most cases it is the value under test.
    SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.back());
    TLogCapture log;
    TFixedValues fixed;
    const TStartupValues values = Apply(c.arguments, fixed, log);
    c.check(values, fixed);
    if (c.warning) {
      EXPECT_TRUE(log.HasWarning(c.warning, false));
    } else {
      // With no warning expected, any warning at all fails the case.
      EXPECT_EQ(log.Count(LOG_WARNING), 0u);
    }
  }
}

// The one rule: what is malformed in form stops the start with the usage; a
// value the start-up cannot use is warned of and ignored, the default stays
// and no config.ini may set it. A mode named for a window has a warning of
// its own, which neither a size nor an invalid value gets.
TEST(CommandLine, MalformedFormStopsTheStartUnusableValuesAreWarnedOfAndIgnored) {
  // The invalid-value warning the resolution rows expect.
  constexpr const char* kResolution = "Invalid value for command line parameter 'resolution'.";
  constexpr const char* kModeInWindow =
      "The command line parameter 'resolution' can only be used in fullscreen mode. Parameter is ignored.";
  // kUsage: the parser refuses the line; kWarned: it parses but a value is unusable; kTaken: it
  // parses and every value is used.
  enum TOutcome { kUsage, kWarned, kTaken };
  struct TRow {
    std::vector<std::string> arguments;
    TOutcome outcome;
    const char* warning;  // kWarned: the invalid-value warning
    bool modeInWindow;    // the fullscreen-mode warning once the files are read
  };
  // A savegame that is negative, not a number or missing, or a missing resolution, stops the start
  // even beside valid arguments. A resolution side of 0, a negative side, a side above 16384, or a
  // word that names no mode is only warned of. "1x1" is the smallest size taken. A mode name
  // (desktop, Game, AUTO) together with -w is taken but gets the window warning; without -w ("-r
  // desktop") it gets none.
  const std::vector<TRow> rows = {
      {{"-s", "-1"}, kUsage, nullptr, false},
      {{"-s", "x"}, kUsage, nullptr, false},
      {{"-w", "--savegame=-1", "game.kes"}, kUsage, nullptr, false},
      {{"-s"}, kUsage, nullptr, false},
      {{"-r"}, kUsage, nullptr, false},
      {{"-bogus"}, kUsage, nullptr, false},
      {{"--help"}, kUsage, nullptr, false},
      {{"-h"}, kUsage, nullptr, false},
      {{"-s", "0"}, kTaken, nullptr, false},
      {{"-w", "-r", "0x0"}, kWarned, kResolution, false},
      {{"-w", "-r", "800x0"}, kWarned, kResolution, false},
      {{"-r", "0x600"}, kWarned, kResolution, false},
      {{"-w", "-r", "-1x-1"}, kWarned, kResolution, false},
      {{"-w", "-r", "99999x99999"}, kWarned, kResolution, false},
      {{"-w", "--resolution=windowed"}, kWarned, kResolution, false},
      {{"-w", "-r", "1x1"}, kTaken, nullptr, false},
      {{"-w", "-r", "800x600"}, kTaken, nullptr, false},
      {{"-w", "-r", "desktop"}, kTaken, nullptr, true},
      {{"-w", "-r", "Game"}, kTaken, nullptr, true},
      {{"--window", "--resolution=AUTO"}, kTaken, nullptr, true},
      {{"-r", "desktop"}, kTaken, nullptr, false},
      {{"-utw", "maybe"}, kWarned, "Invalid value for command line parameter 'usetexforwidescreen'.", false},
      {{"-ll", "bogus"}, kWarned, "Invalid value for command line parameter 'loglevel'.", false},
      {{"-uld", "perhaps"}, kWarned, "Invalid value for command line parameter 'uselocaldir'.", false},
  };
  // Every key a user could set the warned values with.
  const std::string userFile = "Resolution = 1024x600\nUseTextureForWidescreen = No\nLogLevel = Info\n";
  for (const TRow& row : rows) {
    std::string shown;
    // Joins the arguments with spaces so a failing row shows its whole command line.
    for (const std::string& argument : row.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    TLogCapture log;
    TCommandLine commandLine;
    std::string report;
    const bool parsed = ParseCommandLine(row.arguments, commandLine, report);
    // Parsing must succeed exactly when the row is not a kUsage row.
    EXPECT_EQ(parsed, row.outcome != kUsage) << report;
    if (!parsed) {
      EXPECT_THAT(report, HasSubstr("Usage: ksplayer"));
      // A refused row is neither applied nor loaded.
      continue;
    }
    TStartupValues values;
    TFixedValues fixed;
    ApplyCommandLine(commandLine, values, fixed);
    // false selects the targets for the user's file, and the fixed flags drop every key the
    // command line set. userFile sets all three keys that the warned rows could name, so a warned
    // value that was not blocked would show in the value checks below.
    LoadConfigText(userFile, ConfigTargetsFor(values, fixed, false));
    // Run after the file is read, as the row's field says; in the mode rows the mode is fixed, so
    // userFile's size has not replaced it.
    WarnOfResolutionModeInWindow(values, fixed);
    if (row.warning) {
      EXPECT_TRUE(log.Has(LOG_WARNING, row.warning)) << row.warning;
    }
    EXPECT_EQ(log.Has(LOG_WARNING, kModeInWindow), row.modeInWindow);
    // Each expected warning appears exactly once and there are no others; userFile's values are
    // all valid, and its fixed keys are skipped without a warning.
    EXPECT_EQ(log.Count(LOG_WARNING), (row.warning ? 1u : 0u) + (row.modeInWindow ? 1u : 0u));
    // In a warned row a value must equal its default exactly when the command line gave it. A
    // given value, even an invalid one, is fixed, so userFile cannot set it; a value not given
    // takes userFile's setting, which differs from the default. For "-ll bogus", logLevel stays
    // kLogLevelEverything, while the resolution becomes 1024x600 explicit instead of the default.
    if (row.outcome == kWarned) {
      // Neither the command line's value nor the file's.
      const TStartupValues defaults;
      // Mode and size are compared together, because an explicit size changes both.
      EXPECT_EQ(values.resolutionMode == defaults.resolutionMode && values.windowSize == defaults.windowSize,
                commandLine.resolution.has_value());
      EXPECT_EQ(values.useTextureForWidescreen == defaults.useTextureForWidescreen,
                commandLine.useTextureForWidescreen.has_value());
      EXPECT_EQ(values.logLevel == defaults.logLevel, commandLine.logLevel.has_value());
      // userFile has no UseLocalDir key, so this holds whether or not -uld was given.
      EXPECT_EQ(values.useLocalDir, defaults.useLocalDir);
    }
  }
}

TEST(CommandLine, FixedValuesAreNoTargetsOfConfigFiles) {
  TLogCapture log;
  TFixedValues fixed;
  // "-r bogus" is warned of but still fixed, so the file's Resolution cannot replace it.
  TStartupValues values = Apply({"-w", "-r", "bogus", "-ll", "error", "-l", "English", "game.kes"}, fixed, log);
  const std::string file = "File = other.kes\nFullscreen = Yes\nResolution = 800x600\nLogLevel = Info\n"
                           "Language = Deutsch\nIntro = No\nMusicVolume = 10\n";
  // true selects the program's file targets, which include File, but every fixed key is skipped.
  LoadConfigText(file, ConfigTargetsFor(values, fixed, true));
  EXPECT_EQ(values.gameFile, "game.kes");
  EXPECT_FALSE(values.fullscreen);
  EXPECT_EQ(values.resolutionMode, kResolutionAuto);  // fixed though invalid
  EXPECT_EQ(values.logLevel, 1);
  EXPECT_EQ(values.language, "English");
  EXPECT_FALSE(values.intro);  // not on the command line: the file sets it
  // No volume was on the command line, so the file's MusicVolume is taken.
  EXPECT_EQ(values.volumes.music, 10);

  // Without -w either file may choose full screen; the user's file never names the game.
  TFixedValues none;
  TStartupValues open;
  // The user's file (false) may set Fullscreen but never File.
  LoadConfigText("Fullscreen = No\nFile = x.kes\n", ConfigTargetsFor(open, none, false));
  EXPECT_FALSE(open.fullscreen);
  // The game file keeps its empty default.
  EXPECT_EQ(open.gameFile, "");
}

}  // namespace
