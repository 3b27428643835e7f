// The debug console in the running player: Tab opens it over an editor
// project (the demo game as demoEditor.kpf) and does nothing in the packed
// demo.kes; Home shows the memory chart; EXEC runs Lua in the game's state.
// Keys reach the player through its scripted input (KSPLAYER_INPUT), the way
// typed keys do, and the first frames are captured.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "ksplayer/playerRun.h"
#include "ksplayer/pngRead.h"
#include "testsupport/gl_test_window.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kEditorProject = fs::path(DEMO_DIR) / "demoEditor.kpf";
const fs::path kPackedGame = fs::path(DEMO_DIR) / "demo.kes";

class ConsoleProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  }
  // Runs the game with the input, captures its second frame, ends it.
  TScreenshot Run(const fs::path& game, const std::string& input, int frame = 2) {
    TScreenshot shot;
    const fs::path capture = scratch / "frame.png";
    player.Setenv("KSPLAYER_INPUT", input);
    player.Setenv("KSPLAYER_CAPTURE", capture.string());
    player.Setenv("KSPLAYER_CAPTURE_FRAME", std::to_string(frame));
    // Time moves by frames, so the captured frame shows the same moment of
    // a fade on any machine.
    player.Setenv("KSPLAYER_FRAME_MS", "40");
    // Without the intro, whose movie would take the keys.
    player.Start({"-w", "-nv", "-r", "640x480", game.string()});
    EXPECT_TRUE(player.WaitForFile(capture)) << player.Stderr();
    player.Signal(SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << player.Stderr();
    EXPECT_TRUE(ReadPng(capture.string(), shot));
    return shot;
  }
  std::string Log() const { return ReadText(player.DemoUserDir() / "messages.log"); }

  TScratchDir scratch;
  TPlayerRun player{scratch.Path()};
};

// The 640 x 360 game lies 60 pixels down in the 640 x 480 window; the
// console and the chart are drawn in the window's own pixels, the command
// line from y 10 across the whole width.
constexpr int kCommandLineX = 636;
constexpr int kCommandLineY = 12;

// Bright pixels in the rectangle: text over the console's dark colours.
int BrightPixels(const TScreenshot& shot, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint32_t c = shot.At(x, y);
      count += Red(c) > 200 && Green(c) > 200 && Blue(c) > 150;
    }
  return count;
}

TEST_F(ConsoleProgram, TabOpensTheConsoleOverAnEditorProject) {
  ASSERT_TRUE(fs::exists(kEditorProject)) << kEditorProject;
  // The output in the demo's bitmap font, whose letters are sprites the
  // renderer still holds when the console has drawn them.
  const TScreenshot shot = Run(kEditorProject, "Tab\nHome\ntext:SET CONSOLEFONT 2\nReturn\ntext:HELP\nReturn");
  ASSERT_EQ(shot.width, 640);
  // The command line: dark blue at 70% over the black bar.
  const uint32_t command = shot.At(kCommandLineX, kCommandLineY);
  EXPECT_TRUE(IsNearColour(command, 0x700000, 8)) << std::hex << command;
  // HELP's output on blue at 60% over the study.
  const uint32_t output = shot.At(kCommandLineX, 150);
  EXPECT_GE(Blue(output), 150) << std::hex << output;
  EXPECT_LT(Red(output), 110) << std::hex << output;
  // "ADD ITEM item" on the first output line.
  EXPECT_GT(BrightPixels(shot, 10, 30, 200, 55), 50);
  // The memory chart's left bar reaches into the bar below the game.
  EXPECT_GT(Red(shot.At(25, 470)) + Green(shot.At(25, 470)) + Blue(shot.At(25, 470)), 60);
  EXPECT_THAT(Log(), ::testing::Not(HasSubstr("Error: ")));
}

TEST_F(ConsoleProgram, TabDoesNothingInAPackedGame) {
  const TScreenshot shot = Run(kPackedGame, "Tab\nHome\ntext:HELP\nReturn");
  ASSERT_EQ(shot.width, 640);
  EXPECT_TRUE(IsNearColour(shot.At(kCommandLineX, kCommandLineY), 0, 2));
  EXPECT_TRUE(IsNearColour(shot.At(25, 470), 0, 2));
}

TEST_F(ConsoleProgram, ExecRunsLuaInTheGamesState) {
  Run(kEditorProject, "Tab\ntext:EXEC print('hi')\nReturn");
  EXPECT_THAT(Log(), HasSubstr(": hi\n"));
}

TEST_F(ConsoleProgram, ChangeSceneEntersTheGardenAtItsGate) {
  // The study shows its beige wall where the garden shows its sky.
  const TScreenshot shot = Run(kEditorProject, "Tab\ntext:CHANGE SCENE Garden Gate\nReturn", 30);
  const uint32_t sky = shot.At(320, 100);
  EXPECT_GT(Blue(sky), Red(sky) + 60) << std::hex << sky;
  EXPECT_THAT(Log(), ::testing::Not(HasSubstr("Error: ")));
}

}  // namespace
