// The player's script commands in the real player under Xvfb, on a scripted
// session's manual clock: a game whose start action registers a frame
// handler that, a few frames in, takes a screenshot, asks for properties,
// writes a Steam statistic (the player copied beside the fake Steam
// library) and replaces the game by a second one, whose own start action
// finds the commands again and quits; getCursorPos following the mouse as
// the game takes it; screenshots to names that cannot be written; and a
// chain of three games, each replacing the one before behind its own
// loading screen, shown at the switch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fakesteam/fakeSteamSettings.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/control/testGame.h"
#include "ksplayer/playerRun.h"
#include "ksplayer/pngRead.h"
#include "mmedialib/steamSdk.h"
#include "testsupport/action_builder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Starts the game in a window on a scripted session's clock (20 ms a frame),
// the session's lines as its input, logging to the log; answers how the
// player ended.
int PlayScripted(TPlayerRun& player, const std::string& session, const fs::path& log, const fs::path& game,
                 const std::string& program = KSPLAYER_PROGRAM) {
  player.Setenv("KSPLAYER_FRAME_MS", "20");
  const fs::path feed = player.Root() / "session.txt";
  std::ofstream(feed) << session;
  player.Setenv("KSPLAYER_INPUT_FEED", feed.string());
  player.Start({"-w", "-lf", log.string(), game.string()}, program);
  return player.Wait(std::chrono::seconds(60));
}

TEST(ScriptCommandsProgram, AGameScriptDrivesThePlayerAndReplacesTheGame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  TScratchDir scratch;
  // A copy of the player beside the fake Steam library: the player loads it
  // from its own directory only.
  const fs::path programDir = scratch.Path() / "program";
  fs::create_directories(programDir);
  const fs::path program = programDir / "ksplayer";
  fs::copy_file(KSPLAYER_PROGRAM, program);
  fs::copy_file(FAKE_STEAM_API, programDir / kSteamLibraryFileName);
  const fs::path steamCalls = scratch.Path() / "steam.log";
  const fs::path shot = scratch.Path() / "shot.png";
  const fs::path log = scratch.Path() / "run.log";

  TTestGame second;
  const TObjectHandle secondStart = TActionBuilder(second.project)
      .Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0,
                         "print('second game ' .. tostring(getSteamStat('kills')) .. ' ' .. type(startAction))"},
                        {eCmdQuitGame}});
  second.project.gameObject.AddLink(xmlname::GameStartAction, secondStart, false);
  const fs::path secondFile = second.Write("second.kpf");

  TTestGame first;
  const std::string script =
      "frames = 0\n"
      "function tick()\n"
      "  frames = frames + 1\n"
      "  if frames ~= 3 then return end\n"
      "  unregisterEventHandler('mainLoop', 'tick')\n"
      "  setWindowTitle('Scripted')\n"
      "  createScreenshot('" + shot.string() + "')\n"
      "  print('platform ' .. getProperty('platform') .. ' steam ' .. tostring(getProperty('steam_initialized')))\n"
      "  print('stat set ' .. tostring(setSteamStat('kills', 3)))\n"
      "  setVolume(eMusicVolume, 40)\n"
      "  print('music ' .. getVolume(eMusicVolume))\n"
      "  print('replace ' .. select('#', ReplaceGame('" + secondFile.string() + "')))\n"
      "end\n"
      "registerEventHandler('mainLoop', 'tick')\n";
  const TObjectHandle firstStart =
      TActionBuilder(first.project).Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, script}});
  first.project.gameObject.AddLink(xmlname::GameStartAction, firstStart, false);
  const fs::path firstFile = first.Write();

  TPlayerRun player{scratch.Path()};
  player.Setenv(kFakeSteamLog, steamCalls.string());
  player.Setenv(kFakeSteamStats, "kills=0");
  // The session ends the run should the second game never quit.
  ASSERT_EQ(PlayScripted(player, "200 quit\n", log, firstFile, program.string()), 0) << player.Stderr();

  const std::string text = ReadText(log);
  EXPECT_THAT(text, HasSubstr("platform linux steam true"));
  EXPECT_THAT(text, HasSubstr("stat set true"));
  EXPECT_THAT(text, HasSubstr("music 40"));
  EXPECT_THAT(text, HasSubstr("replace 0"));
  // The replacing game's scripts have the commands, and the same Steam.
  EXPECT_THAT(text, HasSubstr("second game 3 function"));
  EXPECT_THAT(text, Not(HasSubstr("Error: ")));

  const std::vector<std::string> calls = Lines(steamCalls);
  const auto set = std::find(calls.begin(), calls.end(), "SetStat kills 3");
  ASSERT_NE(set, calls.end());
  ASSERT_NE(set + 1, calls.end());
  EXPECT_EQ(*(set + 1), "StoreStats");

  // The game-size picture, not the window's.
  TScreenshot picture;
  ASSERT_TRUE(ReadPng(shot.string(), picture));
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 480);
}

// The lines of the log that start with the prefix (after the time stamp).
std::vector<std::string> LinesWith(const fs::path& log, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(log)) {
    const size_t at = line.find(": " + prefix);
    if (at != std::string::npos) found.push_back(line.substr(at + 2));
  }
  return found;
}

TEST(ScriptCommandsProgram, GetCursorPosAnswersTheLastMouseMoveTheGameHandled) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  TScratchDir scratch;
  const fs::path log = scratch.Path() / "run.log";
  // The start action watches getCursorPos every frame, saying each new
  // answer, and opens a dialog with one line ("AB" at (10, 100)), which
  // takes the mouse until a click chooses the line and so ends it.
  TTestGame game;
  const TObjectHandle dialog = game.HeroDialog(game.hero, {"AB"});
  TObjectList parts;
  dialog.GetLinksSorted(xmlname::DialogDialogParts, parts);
  parts.at(0).SetBool(xmlname::DialogPartUseAltText, true, kWriteOnChange);
  parts.at(0).SetBool(xmlname::DialogPartRemove, true, kWriteOnChange);
  const std::string script =
      "function watch()\n"
      "  local pos = getCursorPos()\n"
      "  local now = pos.x .. ' ' .. pos.y\n"
      "  if now ~= said then print('cursor ' .. now); said = now end\n"
      "end\n"
      "registerEventHandler('mainLoop', 'watch')\n";
  const TObjectHandle start = TActionBuilder(game.project)
                                  .Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, script},
                                                    {eCmdStartDialog, dialog}});
  game.project.gameObject.AddLink(xmlname::GameStartAction, start, false);

  TPlayerRun player{scratch.Path()};
  const std::string session = "3 move 200 300\n5 move 14 110\n6 press left\n8 release left\n12 move 300 250\n16 quit\n";
  ASSERT_EQ(PlayScripted(player, session, log, game.Write()), 0) << player.Stderr();

  // Nothing before the first move; the moves during the dialog are not the
  // game's; once the dialog is over it takes the pointer where it rests.
  EXPECT_EQ(LinesWith(log, "cursor "),
            (std::vector<std::string>{"cursor -1 -1", "cursor 14 110", "cursor 300 250"}));
}

// Names createScreenshot cannot write to: the PNG writer says why, the
// command adds its own error, and the script goes on as if nothing
// happened. A name holding a NUL is no file name at all: the script hears
// of it, and nothing is written to the name it would be cut to.
TEST(ScriptCommandsProgram, AScreenshotThatCannotBeWrittenIsLoggedAndTheGameGoesOn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  TScratchDir scratch;
  const fs::path log = scratch.Path() / "run.log";
  fs::create_directories(scratch.Path() / "folder.png");
  const bool hasFullDevice = fs::exists("/dev/full");
  if (hasFullDevice) fs::create_symlink("/dev/full", scratch.Path() / "full.png");
  struct TName {
    std::string path;
    std::string writerMessage;
  };
  std::vector<TName> names = {
      {(scratch.Path() / "missing" / "dir" / "shot.png").string(), "Warning: Could not create png-file "},
      {(scratch.Path() / "folder.png").string(), "Warning: Could not create png-file "},
      {"/proc/shot.png", "Warning: Could not create png-file "},
      {(scratch.Path() / (std::string(300, 'n') + ".png")).string(), "Warning: Could not create png-file "},
  };
  if (hasFullDevice) names.push_back({(scratch.Path() / "full.png").string(), "Warning: Error writing png-file "});
  const std::string cut = (scratch.Path() / "cut.png").string();

  std::string script = "frames = 0\nfunction tick()\n  frames = frames + 1\n  if frames ~= 3 then return end\n"
                       "  unregisterEventHandler('mainLoop', 'tick')\n";
  for (size_t i = 0; i < names.size(); ++i)
    script += "  print('shot " + std::to_string(i) + "')\n  createScreenshot('" + names[i].path + "')\n";
  script += "  print('cut ' .. tostring(pcall(createScreenshot, '" + cut + "\\0junk')))\n"
            "  print('the game goes on')\nend\nregisterEventHandler('mainLoop', 'tick')\n";
  TTestGame game;
  const TObjectHandle start =
      TActionBuilder(game.project).Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, script}});
  game.project.gameObject.AddLink(xmlname::GameStartAction, start, false);

  TPlayerRun player{scratch.Path()};
  ASSERT_EQ(PlayScripted(player, "20 quit\n", log, game.Write()), 0) << player.Stderr();

  // Every line from the first screenshot on, in order.
  std::vector<std::string> expected;
  for (size_t i = 0; i < names.size(); ++i)
    expected.insert(expected.end(), {"shot " + std::to_string(i), names[i].writerMessage + names[i].path,
                                     "Error: Saving screenshot failed."});
  expected.insert(expected.end(), {"Error: '" + cut + "\\0junk' is not a valid path.", "cut false",
                                   "the game goes on"});
  std::vector<std::string> lines = LinesWith(log, "");
  lines.erase(lines.begin(), std::find(lines.begin(), lines.end(), "shot 0"));
  lines.resize(std::min(lines.size(), expected.size()));
  EXPECT_EQ(lines, expected);
  EXPECT_FALSE(fs::exists(cut));
}

// The blue of the screenshot's centre: the loading pictures below are of
// one blue each, centred in the 640 x 480 game.
int CentreBlue(const fs::path& shot) {
  TScreenshot picture;
  if (!ReadPng(shot.string(), picture) || picture.width < 640 || picture.height < 480) return -1;
  return static_cast<int>((picture.At(320, 240) >> 16) & 0xFF);
}

// A game replaced by its script twice, each new game behind its own loading
// screen: the second loading screen finds nothing of the first one's
// textures, which went with the sprite cache at the first switch (the
// sanitizer build of the program tests runs it). Each asking script takes
// a screenshot right after its call, and each new game's definition script
// (run while the new game is set up) one more: the new game's loading
// screen is drawn at the switch, not inside the frame that asked.
TEST(ScriptCommandsProgram, AGameReplacedTwiceShowsEachLoadingScreenAndEndsCleanly) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  TScratchDir scratch;
  const fs::path log = scratch.Path() / "run.log";
  auto shot = [&](const std::string& name) { return scratch.Path() / (name + ".png"); };
  auto screenshot = [&](const std::string& name) { return "createScreenshot('" + shot(name).string() + "')"; };
  // Each game starts with a script, the last one also quits.
  auto chained = [](TTestGame& game, const std::string& script, bool quits) {
    std::vector<TPartSpec> parts{{eCmdExecuteLuaString, {}, {}, 0, 0, 0, script}};
    if (quits) parts.push_back({eCmdQuitGame});
    game.project.gameObject.AddLink(xmlname::GameStartAction, TActionBuilder(game.project).Action("Start", parts),
                                    false);
  };
  // The loading picture's blue is the colour's upper byte (0xBBGGRR).
  auto withLoadingScreen = [&](TTestGame& game, const std::string& name, uint32_t colour) {
    TSprite picture(fs::path(game.project.Picture(name, 320, 200, colour)));
    game.project.gameObject.GetLink(xmlname::GameLoading).SetSprite(xmlname::LoadingSprite, picture, kWriteOnChange);
    constexpr int kDefinitionScript = 1;
    TActionBuilder(game.project)
        .Script("Definitions", screenshot("set_up_" + name))
        .SetInt(xmlname::ScriptType, kDefinitionScript, kWriteOnChange);
  };
  constexpr int kSecondBlue = 0xA0, kThirdBlue = 0x30;
  TTestGame third;
  withLoadingScreen(third, "third", kThirdBlue << 16 | 0xA030);
  chained(third, "print('third game')", true);
  const fs::path thirdFile = third.Write("third.kpf");
  TTestGame second;
  withLoadingScreen(second, "second", kSecondBlue << 16 | 0x3030);
  chained(second, "print('second game') ReplaceGame('" + thirdFile.string() + "') " + screenshot("asked_third"),
          false);
  const fs::path secondFile = second.Write("second.kpf");
  TTestGame first;
  chained(first, "ReplaceGame('" + secondFile.string() + "') " + screenshot("asked_second"), false);
  const fs::path firstFile = first.Write("first.kpf");

  TPlayerRun player{scratch.Path()};
  // The session ends the run should the last game never quit.
  ASSERT_EQ(PlayScripted(player, "200 quit\n", log, firstFile), 0) << player.Stderr();

  const std::string text = ReadText(log);
  EXPECT_THAT(text, HasSubstr("second game"));
  EXPECT_THAT(text, HasSubstr("third game"));
  EXPECT_THAT(text, Not(HasSubstr("Error: ")));
  EXPECT_EQ(CentreBlue(shot("set_up_second")), kSecondBlue);
  EXPECT_EQ(CentreBlue(shot("set_up_third")), kThirdBlue);
  const int askedSecond = CentreBlue(shot("asked_second"));
  const int askedThird = CentreBlue(shot("asked_third"));
  EXPECT_GE(askedSecond, 0);
  EXPECT_GE(askedThird, 0);
  EXPECT_NE(askedSecond, kSecondBlue) << "the second game's loading screen in the first game's frame";
  EXPECT_NE(askedThird, kThirdBlue) << "the third game's loading screen in the second game's frame";
}

}  // namespace
