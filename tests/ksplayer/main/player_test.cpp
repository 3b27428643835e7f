// The player program itself, run as a user would start it: usage errors,
// a missing game file, no display, a second instance, the demo game's first
// scene in a letterboxed window with the log's version and timing lines, the
// log read while the player runs and after it was killed, the end by SIGTERM
// or SIGHUP with the volumes written back, a termination signal ignored at
// the start that stays ignored, a burst of SIGTERMs, a start with
// the standard descriptors closed, the program directory's config.ini, window
// sizes the display cannot show, a window that cannot be made, a video driver
// the user asks for, a fatal line, and the crash report of a SIGSEGV.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ksplayer/main/configFile.h"
#include "ksplayer/playerRun.h"
#include "ksplayer/pngRead.h"
#include "testsupport/gl_test_window.h"

namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path kDemoGame = fs::path(DEMO_DIR) / "demo.kes";
const fs::path kStudyPicture = fs::path(DEMO_DIR) / "pictures" / "study.png";
const fs::path kCommandBarPicture = fs::path(DEMO_DIR) / "pictures" / "command_bar.png";

constexpr int kFailed = 255;

bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }

class PlayerProgram : public ::testing::Test {
 protected:
  TScratchDir scratch;
  TPlayerRun player{scratch.Path()};
};

TEST_F(PlayerProgram, BadCommandLinesPrintTheUsageAndExit255) {
  struct TCase {
    std::vector<std::string> arguments;
    std::string reason;
  };
  const std::vector<TCase> cases = {
      {{"--bogus"}, "Unknown option '--bogus'"},
      {{"-x"}, "Unknown option '-x'"},
      {{"-s", "three"}, "'three' is not a correct numeric value for option '-s'."},
      {{"-w", "-s", "-1", "game.kes"}, "'-1' is not a correct numeric value for option '-s'."},
      {{"-r"}, "Option '-r' requires a value."},
      {{"-w=yes"}, "Option '-w' does not take a value."},
      {{"one.kes", "two.kes"}, "Unexpected parameter 'two.kes'"},
      {{"--help"}, "Usage: ksplayer"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    EXPECT_EQ(player.Run(c.arguments), kFailed);
    EXPECT_THAT(player.Stderr(), HasSubstr(c.reason));
    EXPECT_THAT(player.Stderr(), HasSubstr("Usage: ksplayer [-w] [-ns] [-nv] [-r <str>]"));
  }
  // Nothing was started: no per-user directory, no lock file.
  EXPECT_FALSE(fs::exists(scratch / "home" / "data"));
}

TEST_F(PlayerProgram, MissingGameFileEndsWith255AndSaysWhyInTheLog) {
  if (!HasDisplay()) GTEST_SKIP() << "SDL needs a display; the program tests run under xvfb-run";
  const fs::path log = scratch / "early.log";
  EXPECT_EQ(player.Run({"-w", "-lf", log.string(), "missing.kes"}), kFailed);
  const std::string text = ReadText(log);
  EXPECT_THAT(text, HasSubstr("Error: Loading game from file 'missing.kes' failed!"));
  EXPECT_THAT(text, HasSubstr("Error: Init failed, could not load game"));
  // The box goes to standard error when dialogs are off.
  EXPECT_THAT(player.Stderr(), HasSubstr("Init failed: Init failed, could not load game."));
  // A failed start writes no volumes anywhere.
  EXPECT_FALSE(fs::exists(scratch / "home" / "data" / "KestrovaneStudio"));
}

TEST_F(PlayerProgram, InvalidCommandLineValuesAreWarnedAbout) {
  if (!HasDisplay()) GTEST_SKIP() << "SDL needs a display; the program tests run under xvfb-run";
  const fs::path log = scratch / "early.log";
  EXPECT_EQ(player.Run({"-w", "-ll", "chatty", "-r", "640X480", "-utw", "maybe", "-uld", "perhaps", "-lf",
                        log.string(), "missing.kes"}),
            kFailed);
  const std::string text = ReadText(log);
  for (const char* option : {"loglevel", "resolution", "usetexforwidescreen", "uselocaldir"})
    EXPECT_THAT(text, HasSubstr(std::string("Warning: Invalid value for command line parameter '") + option + "'."));
}

TEST_F(PlayerProgram, WithoutADisplayTheRunEndsWith255AndSaysSo) {
  // No window system: SDL would fall back to a driver that shows nothing.
  player.Unsetenv("DISPLAY");
  player.Unsetenv("WAYLAND_DISPLAY");
  player.Unsetenv("SDL_VIDEODRIVER");
  const fs::path log = scratch / "early.log";
  EXPECT_EQ(player.Run({"-w", "-nv", "-lf", log.string(), kDemoGame.string()}), kFailed) << player.Stderr();
  EXPECT_THAT(player.Stderr(), HasSubstr("No display was found"));
  EXPECT_THAT(ReadText(log), HasSubstr("Error: No display found: SDL could only start its '"));
}

// The demo's first run: start, first frame, SIGTERM.
class DemoRun : public PlayerProgram {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
    ASSERT_TRUE(fs::exists(kDemoGame)) << kDemoGame;
    player.Setenv("KSPLAYER_CAPTURE", capture.string());
  }
  // Starts the player and waits for its first frame.
  void StartDemo(const std::vector<std::string>& arguments) {
    player.Start(arguments);
    ASSERT_TRUE(player.WaitForFile(capture)) << player.Stderr();
  }
  int StopWithSigterm() {
    player.Signal(SIGTERM);
    return player.Wait();
  }

  fs::path capture = scratch / "first-frame.png";
};

TEST_F(DemoRun, ShowsTheStartSceneLetterboxedAndEndsCleanlyOnSigterm) {
  // The user's own file, with Windows line ends, a comment and old volumes.
  fs::create_directories(player.DemoUserDir());
  {
    std::ofstream config(player.DemoUserDir() / "config.ini", std::ios::binary);
    config << "# my settings\r\nLanguage = English\r\nMusicVolume = 40\r\nBrightness = 100\r\n"
              "SoundVolume=35\r\nUnknownKey = kept\r\n";
  }
  // Without the intro: the first frame is the study's.
  StartDemo({"-w", "-nv", "-r", "640x480", kDemoGame.string()});
  EXPECT_EQ(StopWithSigterm(), 0) << player.Stderr();

  TScreenshot shot, study;
  ASSERT_TRUE(ReadPng(capture.string(), shot));
  ASSERT_TRUE(ReadPng(kStudyPicture.string(), study));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  // The 640 x 360 game fills the width: 60-pixel bars above and below.
  for (int x : {0, 320, 639}) {
    for (int y : {0, 30, 59, 420, 450, 479}) EXPECT_TRUE(IsNearColour(shot.At(x, y), 0, 2)) << x << "," << y;
  }
  // The study's picture at the top of the game area, pixel for pixel, away
  // from the hero and the crystal hanging from the ceiling.
  for (int y : {0, 50, 150, 250, 299})
    for (int x : {5, 100, 200, 380, 575, 634})
      EXPECT_TRUE(IsNearColour(shot.At(x, 60 + y), study.At(x, y), 3))
          << "scene pixel " << x << "," << y << ": 0x" << std::hex << shot.At(x, 60 + y) << " vs 0x" << study.At(x, y);
  // Below the scene the hero's command bar, docked at the bottom: its panel
  // between the buttons, and the Save button's fill (alpha 200) over it.
  TScreenshot bar;
  ASSERT_TRUE(ReadPng(kCommandBarPicture.string(), bar));
  for (const auto& at : std::vector<std::pair<int, int>>{{400, 30}, {360, 2}, {639, 59}})
    EXPECT_TRUE(IsNearColour(shot.At(at.first, 60 + 300 + at.second), bar.At(at.first, at.second), 3)) << at.first << "," << at.second;
  const uint32_t panel = bar.At(278, 7);
  auto blend = [](int fill, int under) { return (fill * 200 + under * 55) / 255; };
  const uint32_t saveFill = static_cast<uint32_t>(blend(40, Red(panel)) | blend(26, Green(panel)) << 8 |
                                                  blend(16, Blue(panel)) << 16);
  EXPECT_TRUE(IsNearColour(shot.At(278, 60 + 300 + 7), saveFill, 4));

  const std::string log = ReadText(player.DemoUserDir() / "messages.log");
  EXPECT_THAT(log, HasSubstr("Engine Version: 1.0.0 (Build 1 from Build date: "));
  EXPECT_THAT(log, HasSubstr("Time needed for preloading game: "));
  EXPECT_THAT(log, HasSubstr("Time needed for loading game: "));
  EXPECT_THAT(log, HasSubstr("red, green, blue, alpha, depth size: <"));
  EXPECT_THAT(log, Not(HasSubstr("Error: ")));

  // The other lines stay in their order; the volumes end the file.
  EXPECT_EQ(ReadText(player.DemoUserDir() / "config.ini"),
            "# my settings\nLanguage = English\nBrightness = 100\nUnknownKey = kept\n"
            "MusicVolume = 40\nSoundVolume = 35\nSpeechVolume = 100\nMovieVolume = 100\nGlobalVolume = 100\n");
}

TEST_F(DemoRun, TheLogHoldsEveryLineWhileThePlayerRunsAndAfterItIsKilled) {
  StartDemo({"-w", "-nv", kDemoGame.string()});
  // The first frame is shown: every line written before it is in the file,
  // for a player who looks while the game runs or after it hung.
  const fs::path messages = player.DemoUserDir() / "messages.log";
  for (const char* line : {"Engine Version: 1.0.0 (Build 1 from Build date: ", "Time needed for loading game: "})
    EXPECT_THAT(ReadText(messages), HasSubstr(line)) << "while running";
  player.Signal(SIGKILL);
  EXPECT_EQ(player.Wait(), 128 + SIGKILL);
  EXPECT_THAT(ReadText(messages), HasSubstr("Time needed for loading game: ")) << "after the kill";
}

TEST_F(DemoRun, SecondInstanceOfTheSameUserEndsWith255) {
  StartDemo({"-w", kDemoGame.string()});
  TPlayerRun second{scratch / "second"};
  // The same user: the same runtime directory and so the same lock.
  second.Setenv("XDG_RUNTIME_DIR", (scratch / "runtime").string());
  const fs::path log = scratch / "second.log";
  EXPECT_EQ(second.Run({"-w", "-lf", log.string(), kDemoGame.string()}), kFailed);
  EXPECT_THAT(ReadText(log), HasSubstr("Error: Application is already running!"));
  EXPECT_THAT(second.Stderr(), HasSubstr("The application is already running."));
  EXPECT_EQ(StopWithSigterm(), 0);
  // Once the first has ended, the lock is free again.
  second.Setenv("KSPLAYER_CAPTURE", (scratch / "second.png").string());
  second.Start({"-w", kDemoGame.string()});
  EXPECT_TRUE(second.WaitForFile(scratch / "second.png"));
  second.Signal(SIGINT);
  EXPECT_EQ(second.Wait(), 0);
}

// The terminal or session that started the player closed.
TEST_F(DemoRun, AHangupEndsTheRunAsSigtermDoes) {
  StartDemo({"-w", "-nv", kDemoGame.string()});
  player.Signal(SIGHUP);
  EXPECT_EQ(player.Wait(), 0) << player.Stderr();
  EXPECT_THAT(ReadText(player.DemoUserDir() / "config.ini"), EndsWith("GlobalVolume = 100\n"));
}

// Started with one of the termination signals ignored (nohup ignores
// SIGHUP, "sh -c 'ksplayer game.kes & ...'" SIGINT), the player leaves it
// ignored, and the others still end the run in order.
TEST_F(DemoRun, ASignalIgnoredAtTheStartStaysIgnored) {
  struct TCase {
    int ignored;
    int ender;
  };
  const std::vector<TCase> cases = {{SIGINT, SIGTERM}, {SIGHUP, SIGTERM}, {SIGTERM, SIGINT}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ignored);
    const TScratchDir own;
    TPlayerRun run{own.Path()};
    const fs::path frame = own / "first-frame.png";
    run.Setenv("KSPLAYER_CAPTURE", frame.string());
    run.IgnoreAtStart(c.ignored);
    run.Start({"-w", "-nv", kDemoGame.string()});
    ASSERT_TRUE(run.WaitForFile(frame)) << run.Stderr();
    EXPECT_TRUE(run.SignalSetHas("SigIgn", c.ignored));
    EXPECT_FALSE(run.SignalSetHas("SigCgt", c.ignored));
    EXPECT_TRUE(run.SignalSetHas("SigCgt", c.ender));
    run.Signal(c.ignored);
    run.Signal(c.ender);
    EXPECT_EQ(run.Wait(), 0) << run.Stderr();
    EXPECT_THAT(ReadText(run.DemoUserDir() / "messages.log"), Not(HasSubstr("asked for again")));
  }
}

// Started with the termination signals blocked (a launcher whose threads
// block them), the player takes them as a terminal's start would: each
// still ends the run in order.
TEST_F(DemoRun, SignalsBlockedAtTheStartStillEndTheRun) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const TScratchDir own;
    TPlayerRun run{own.Path()};
    const fs::path frame = own / "first-frame.png";
    run.Setenv("KSPLAYER_CAPTURE", frame.string());
    for (const int each : {SIGTERM, SIGINT, SIGHUP}) run.BlockAtStart(each);
    run.Start({"-w", "-nv", kDemoGame.string()});
    ASSERT_TRUE(run.WaitForFile(frame)) << run.Stderr();
    EXPECT_FALSE(run.SignalSetHas("SigBlk", signal)) << "the request would never reach the player";
    run.Signal(signal);
    // A request that stays blocked would keep the player running: it is then
    // killed.
    EXPECT_EQ(run.Wait(), 0) << run.Stderr();
    EXPECT_THAT(ReadText(run.DemoUserDir() / "config.ini"), EndsWith("GlobalVolume = 100\n"));
  }
}

// A smoke test of many requests in a row: the third ends the run at once,
// wherever the end is then (the main loop, the shutdown, the end-of-run
// guard's write). Which one it cuts varies from run to run, and seldom is
// it a write; what holds in each is that a status of 0 means config.ini was
// written whole and any other is SIGTERM's. That a write it cuts leaves no
// temporary is the guard's own test's to show, where the cut is certain.
TEST_F(DemoRun, ABurstOfSigtermsEndsWithConfigIniWrittenOrAsCutShort) {
  StartDemo({"-w", "-nv", kDemoGame.string()});
  for (int request = 0; request < 100; ++request) {
    player.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const int status = player.Wait();
  for (const auto& entry : fs::directory_iterator(player.DemoUserDir()))
    EXPECT_THAT(entry.path().filename().string(), Not(EndsWith(".tmp"))) << "a temporary of a write cut short";
  if (status != 0) {
    EXPECT_EQ(status, 128 + SIGTERM) << player.Stderr();
    return;
  }
  int volumes[5] = {-1, -1, -1, -1, -1};
  TConfigTargets targets;
  targets.musicVolume = &volumes[0];
  targets.soundVolume = &volumes[1];
  targets.speechVolume = &volumes[2];
  targets.movieVolume = &volumes[3];
  targets.globalVolume = &volumes[4];
  EXPECT_FALSE(LoadConfigFile(player.DemoUserDir() / "config.ini", targets)) << "no line it cannot read";
  for (int volume : volumes) EXPECT_EQ(volume, 100) << "status 0 without the volumes in config.ini";
}

// Started with standard input, output and error closed, the player puts
// /dev/null on them: the files it opens (the lock, the game, the display
// connection) take other numbers, so what goes to standard error (the log's
// lines before its file is open) lands in none of them.
TEST_F(DemoRun, StartedWithoutStandardDescriptorsItKeepsThemOffItsFiles) {
  player.CloseStandardDescriptors();
  StartDemo({"-w", "-nv", kDemoGame.string()});
  const fs::path descriptors = "/proc/" + std::to_string(player.Pid()) + "/fd";
  for (const char* descriptor : {"0", "1", "2"}) {
    std::error_code error;
    EXPECT_EQ(fs::read_symlink(descriptors / descriptor, error).string(), "/dev/null") << descriptor;
  }
  EXPECT_EQ(StopWithSigterm(), 0);
  const std::string log = ReadText(player.DemoUserDir() / "messages.log");
  EXPECT_THAT(log, HasSubstr("Engine Version: 1.0.0 (Build 1 from Build date: "));
  EXPECT_THAT(log, Not(HasSubstr("Error: ")));
}

TEST_F(DemoRun, SaveOnTheCommandBarWritesTheDemosBookmark) {
  // The pointer over the bar's Save button (game 276..356 x 305..329), a
  // click, then some frames for the action to run.
  const fs::path feed = scratch / "session.txt";
  std::ofstream(feed) << "3 move 300 317\n5 press left\n6 release left\n40 quit\n";
  player.Setenv("KSPLAYER_INPUT_FEED", feed.string());
  player.Setenv("KSPLAYER_FRAME_MS", "20");
  // Without the intro movie, which would take the clicks.
  StartDemo({"-w", "-nv", kDemoGame.string()});
  EXPECT_EQ(player.Wait(), 0) << player.Stderr();
  std::vector<fs::path> bookmarks;
  for (const auto& entry : fs::recursive_directory_iterator(scratch.Path()))
    if (entry.path().filename() == "bookmark01.dat") bookmarks.push_back(entry.path());
  ASSERT_EQ(bookmarks.size(), 1u) << player.Stderr();
  EXPECT_EQ(bookmarks[0].parent_path().filename(), "Savegames");
  EXPECT_GT(fs::file_size(bookmarks[0]), 0u);
}

// A file size limit (ulimit -f) below the size of the demo's bookmark: the
// save on the command bar fails with an error line that names the bookmark
// and the reason, the bookmark saved before stays byte for byte with nothing
// beside it, and the game plays on to the end the user asks for. (The
// limit's signal ended the player in the middle of the save, and the game
// in play was lost.)
TEST_F(PlayerProgram, ASaveUnderAFileSizeLimitFailsWithItsLineAndTheGamePlaysOn) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  const fs::path feed = scratch / "session.txt";
  std::ofstream(feed) << "3 move 300 317\n5 press left\n6 release left\n40 quit\n";
  player.Setenv("KSPLAYER_INPUT_FEED", feed.string());
  player.Setenv("KSPLAYER_FRAME_MS", "20");
  const fs::path savegames = player.DemoUserDir() / "Savegames";
  fs::create_directories(savegames);
  const fs::path bookmark = savegames / "bookmark01.dat";
  const std::vector<uint8_t> earlier = TestBytes(100, 7);
  WriteBytes(bookmark, earlier);
  // The bookmark takes some 5 KB, the log less than 1 KB.
  player.LimitFileSize(3 * 1024);
  EXPECT_EQ(player.Run({"-w", "-nv", kDemoGame.string()}), 0) << player.Stderr();
  const std::string log = ReadText(player.DemoUserDir() / "messages.log");
  int told = 0;
  for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = log.substr(start, end - start);
    told += line.find("Error: ") != std::string::npos && line.find(bookmark.string()) != std::string::npos &&
            line.find("File too large") != std::string::npos;
  }
  EXPECT_EQ(told, 1) << log;
  EXPECT_EQ(ReadBytes(bookmark), earlier);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(savegames)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"bookmark01.dat"});
}

TEST_F(DemoRun, ProgramDirectoryConfigNamesTheGameWhenTheCommandLineDoesNot) {
  // A copy of the program in a directory of its own, with its config.ini.
  const fs::path programDir = scratch / "program dir";
  fs::create_directories(programDir);
  const fs::path program = programDir / "ksplayer";
  fs::copy_file(KSPLAYER_PROGRAM, program);
  {
    std::ofstream config(programDir / "config.ini", std::ios::binary);
    config << "\xEF\xBB\xBF"  // UTF-8 byte-order mark
           << "File = \"" << kDemoGame.string() << "\"\r\nFullscreen = No\r\nResolution = 800x450\r\n"
           << "GlobalVolume = 70\r\nLogLevel = Info\r\n";
  }
  player.Start({}, program.string());
  ASSERT_TRUE(player.WaitForFile(capture)) << player.Stderr();
  EXPECT_EQ(StopWithSigterm(), 0);
  TScreenshot shot;
  ASSERT_TRUE(ReadPng(capture.string(), shot));
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 450);
  EXPECT_THAT(ReadText(player.DemoUserDir() / "config.ini"), EndsWith("GlobalVolume = 70\n"));
}

TEST_F(DemoRun, AWindowSizeTheDisplayCannotShowFallsBackToTheGamesSize) {
  // Xvfb's desktop is 1920 x 1080; sizes above 16384 or with a side of 0 are
  // refused when read, and in a window that says nothing of full screen.
  struct TCase {
    std::vector<std::string> options;
    std::string config;  // the user's config.ini
    std::string warning;
  };
  const std::vector<TCase> cases = {
      {{"-w", "-r", "16000x16000"}, "", "Warning: A window of 16000x16000 cannot be made: the game opens in a window "
                                        "of 640x360 instead."},
      {{"-r", "16000x16000"}, "", "Warning: A window of 16000x16000 cannot be made"},
      {{"-w", "-r", "2000000000x2000000000"}, "", "Warning: Invalid value for command line parameter 'resolution'."},
      {{"-w", "-r", "0x0"}, "", "Warning: Invalid value for command line parameter 'resolution'."},
      {{}, "Fullscreen = No\r\nResolution = 99999x99999\r\n",
       "Warning: Invalid value for parameter Resolution in config file."},
      {{}, "Fullscreen = No\r\nResolution = 0x0\r\n", "Warning: Invalid value for parameter Resolution in config file."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.warning);
    fs::remove_all(player.DemoUserDir());
    fs::remove(capture);
    fs::create_directories(player.DemoUserDir());
    std::ofstream(player.DemoUserDir() / "config.ini", std::ios::binary) << c.config;
    // The command line's warnings come before messages.log is opened.
    const fs::path log = scratch / "early.log";
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-nv", "-lf", log.string(), kDemoGame.string()});
    StartDemo(arguments);
    EXPECT_EQ(StopWithSigterm(), 0) << player.Stderr();
    TScreenshot shot;
    ASSERT_TRUE(ReadPng(capture.string(), shot));
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 360);
    const std::string text = ReadText(log);
    EXPECT_THAT(text, HasSubstr(c.warning));
    EXPECT_THAT(text, Not(HasSubstr("can only be used in fullscreen mode")));
  }
}

TEST_F(DemoRun, AWindowThatCannotBeMadeEndsWith255AndSaysSo) {
  // SDL's dummy driver, asked for by the user, makes no OpenGL window at all.
  player.Setenv("SDL_VIDEODRIVER", "dummy");
  const fs::path log = scratch / "early.log";
  EXPECT_EQ(player.Run({"-w", "-nv", "-lf", log.string(), kDemoGame.string()}), kFailed);
  const std::string text = ReadText(log);
  EXPECT_THAT(text, HasSubstr("Warning: A window of 640x360 cannot be made: the game opens in a window of "));
  EXPECT_THAT(text, HasSubstr("Error: Unable to open screen surface."));
  EXPECT_THAT(text, HasSubstr("Error: Init failed, could not load game"));
  EXPECT_THAT(player.Stderr(), HasSubstr("Init failed: Init failed, could not create the game window."));
  EXPECT_THAT(player.Stderr(), Not(HasSubstr("corrupted")));
}

TEST_F(DemoRun, AnInvisibleVideoDriverTheUserAsksForRuns) {
  player.Unsetenv("DISPLAY");
  player.Unsetenv("WAYLAND_DISPLAY");
  player.Setenv("SDL_VIDEODRIVER", "offscreen");
  StartDemo({"-w", "-nv", kDemoGame.string()});
  EXPECT_EQ(StopWithSigterm(), 0) << player.Stderr();
}

// A fatal line says the program's own order is broken: the player shows it
// in its error box and ends at once with 255, writing neither config.ini
// nor a crash report.
TEST_F(DemoRun, AFatalLineShowsItsMessageAndEndsWith255) {
  const char* preloaded = std::getenv("LD_PRELOAD");  // a sanitizer run's own
  player.Setenv("LD_PRELOAD", std::string(preloaded ? preloaded : "") + " " + FATAL_LINE_PRELOAD);
  player.Setenv("FATAL_LINE_TEXT", "the name registry is out of order");
  player.Start({"-w", "-nv", kDemoGame.string()});
  EXPECT_EQ(player.Wait(), kFailed) << player.Stderr();
  EXPECT_THAT(player.Stderr(), HasSubstr("Fatal Error: the name registry is out of order\n"));
  EXPECT_THAT(ReadText(player.DemoUserDir() / "messages.log"), HasSubstr("Error: the name registry is out of order\n"));
  EXPECT_FALSE(fs::exists(player.DemoUserDir() / "ksplayer.dmp"));
  EXPECT_FALSE(fs::exists(player.DemoUserDir() / "config.ini"));
}

TEST_F(DemoRun, SegmentationFaultLeavesACrashReportWithBacktrace) {
  StartDemo({"-w", kDemoGame.string()});
  player.Signal(SIGSEGV);
  EXPECT_EQ(player.Wait(), 128 + SIGSEGV);
  const fs::path dump = player.DemoUserDir() / "ksplayer.dmp";
  ASSERT_TRUE(fs::exists(dump));
  const std::string report = ReadText(dump);
  EXPECT_THAT(report, HasSubstr("Signal: SIGSEGV (11)"));
  EXPECT_THAT(report, HasSubstr("Executable: Kestrovane 1.0.0"));
  EXPECT_THAT(report, HasSubstr("Backtrace:\n"));
  EXPECT_THAT(report, HasSubstr("ksplayer("));  // frames of the program itself
  const std::string log = ReadText(player.DemoUserDir() / "messages.log");
  EXPECT_THAT(log, HasSubstr("Error: Abnormal program termination. Saved dump file to '" + dump.string() + "'"));
  EXPECT_THAT(log, HasSubstr("Error: Executable: Kestrovane 1.0.0 (Build date: "));
  EXPECT_EQ(fs::status(dump).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
