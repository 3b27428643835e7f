// Scripts that fail, in the real player under Xvfb: a definition script's
// run-time error shows in the log at the error level with the script's own
// line, and a script that runs the process out of memory is logged too,
// after which the player goes on and ends as cleanly as ever (exit status
// 0, the volumes written to the user's config.ini); a main-loop handler that
// fails on every frame is said a few times and then counted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/control/testGame.h"
#include "ksplayer/playerRun.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_repeat_count.h"
#include "testsupport/sanitized.h"

namespace {

namespace fs = std::filesystem;
using namespace xmlname;
using ::testing::HasSubstr;

constexpr int kDefinitionScript = 1;

bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }

struct TFailingRun {
  void DefinitionScript(const std::string& name, const std::string& text) {
    TActionBuilder(game.project).Script(name, text).SetInt(ScriptType, kDefinitionScript, kWriteOnChange);
  }
  void StartAction(const std::vector<TPartSpec>& parts) {
    game.project.gameObject.AddLink(GameStartAction, TActionBuilder(game.project).Action("Start", parts), false);
  }
  // Lua that writes the file, as a sign to the test.
  static std::string Sign(const fs::path& file) {
    return "local sign = io.open('" + file.string() + "', 'w') sign:write('x') sign:close() ";
  }
  bool WroteConfig() const {
    for (const auto& entry : fs::recursive_directory_iterator(scratch.Path() / "home"))
      if (entry.path().filename() == "config.ini") return true;
    return false;
  }

  TScratchDir scratch;
  TPlayerRun player{scratch.Path()};
  TTestGame game;
  fs::path log = scratch.Path() / "run.log";
};

TEST(FailingScriptProgram, ADefinitionScriptErrorIsAnErrorAtTheScriptsLine) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  TFailingRun run;
  // Lines as the editor stores them.
  run.DefinitionScript("Broken", "local a = 1<br/>local b = a + 1<br/>error('broken on purpose')");
  run.StartAction({{eCmdQuitGame}});
  ASSERT_EQ(run.player.Run({"-w", "-ll", "error", "-lf", run.log.string(), run.game.Write().string()}), 0)
      << run.player.Stderr();
  EXPECT_THAT(ReadText(run.log),
              HasSubstr("Error: Script 'Broken' failed: [string \"Broken\"]:3: broken on purpose\nstack traceback:"));
}

// The script waits for the test's sign before it starts: by then the
// player has its window and its GL context, and the test limits the
// address space to what the player uses plus some room, which the script
// then fills. What the dead script held must go back at once: the player's
// next allocations need it (without, loading the scene's picture aborts
// the player). The game then runs 30 frames before it signs that it went on.
TEST(FailingScriptProgram, AScriptOutOfMemoryIsLoggedAndThePlayerGoesOn) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  if (kSanitized) GTEST_SKIP() << "an address-space limit does not work with the sanitizers";
  TFailingRun run;
  const fs::path waiting = run.scratch.Path() / "waiting";
  const fs::path go = run.scratch.Path() / "go";
  const fs::path goneOn = run.scratch.Path() / "gone-on";
  const std::string hog = "local t = {} local s = string.rep('x', 1e6) while true do t[#t+1] = s .. #t end";
  run.DefinitionScript("Hog", TFailingRun::Sign(waiting) + "while not io.open('" + go.string() + "') do end " + hog);
  run.StartAction({{eCmdExecuteLuaString, {}, {}, 0, 0, 0,
                    "frames = 0 function tick() frames = frames + 1 if frames == 30 then " + TFailingRun::Sign(goneOn) +
                        " end end registerEventHandler('mainLoop', 'tick')"}});
  // The scene's picture, loaded after the script failed, needs more than
  // the few bytes the script left.
  run.game.project.scene.SetSprite(SceneSprite, TSprite(fs::path(run.game.project.Picture("room", 1024, 1024))),
                                   kWriteOnChange);
  run.player.Start({"-w", "-lf", run.log.string(), run.game.Write().string()});
  ASSERT_TRUE(run.player.WaitForFile(waiting)) << run.player.Stderr();

  // The room the script may fill: far less than the machine has.
  constexpr rlim_t kRoom = rlim_t{512} << 20;
  std::ifstream status("/proc/" + std::to_string(run.player.Pid()) + "/status");
  rlim_t inUse = 0;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) inUse = static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
  ASSERT_GT(inUse, 0u);
  const rlimit limit{inUse + kRoom, inUse + kRoom};
  ASSERT_EQ(prlimit(run.player.Pid(), RLIMIT_AS, &limit, nullptr), 0);
  std::ofstream(go) << "go";

  ASSERT_TRUE(run.player.WaitForFile(goneOn)) << run.player.Stderr() << ReadText(run.log);
  run.player.Signal(SIGTERM);
  EXPECT_EQ(run.player.Wait(std::chrono::seconds(60)), 0) << run.player.Stderr() << ReadText(run.log);
  EXPECT_THAT(ReadText(run.log), HasSubstr("Error: Script 'Hog' failed: not enough memory"));
  EXPECT_TRUE(run.WroteConfig()) << "the volumes are written back at a normal end";
}

// A main-loop handler that fails the same way on every frame is said a few
// times, then counted; the count is said every minute of the game's clock
// (a scripted session's, a second a frame: 200 frames are three minutes
// and some) and when the run ends. Another fault meanwhile, of the same
// handler or of another, is said on its own. Unheld, each call wrote a
// line: a log that grew by the hour.
TEST(FailingScriptProgram, AHandlerThatFailsOnEveryFrameIsSaidAFewTimesThenCounted) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  TFailingRun run;
  const fs::path calls = run.scratch.Path() / "calls";
  run.StartAction({{eCmdExecuteLuaString, {}, {}, 0, 0, 0,
                    "calls = 0 "
                    "function tick() calls = calls + 1 "
                    "local written = io.open('" + calls.string() + "', 'w') written:write(calls) written:close() "
                    "if calls == 100 then error('failed another way') end "
                    "error('failed the same way') end "
                    "function tock() if calls == 120 then error('another handler failed') end end "
                    "registerEventHandler('mainLoop', 'tick') registerEventHandler('mainLoop', 'tock')"}});
  const fs::path feed = run.scratch.Path() / "session.txt";
  std::ofstream(feed) << "200 quit\n";
  run.player.Setenv("KSPLAYER_FRAME_MS", "1000");
  run.player.Setenv("KSPLAYER_INPUT_FEED", feed.string());
  ASSERT_EQ(run.player.Run({"-w", "-lf", run.log.string(), run.game.Write().string()}), 0) << run.player.Stderr();

  const std::string log = ReadText(run.log);
  auto saidLines = [&log](const std::string& piece) {
    int said = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
      if (line.find(piece) != std::string::npos && !ReadRepeatCount(line)) ++said;
    return said;
  };
  EXPECT_EQ(saidLines("failed the same way"), 20) << log;
  EXPECT_EQ(saidLines("failed another way"), 1) << log;
  EXPECT_EQ(saidLines("Failed to execute hook function 'tock'"), 1) << log;

  const std::vector<TRepeatCount> counts = RepeatCountsIn(log);
  uint64_t counted = 0;
  for (const TRepeatCount& count : counts) {
    EXPECT_THAT(count.kind, HasSubstr("Failed to execute hook function 'tick'"));
    EXPECT_THAT(count.kind, HasSubstr("failed the same way"));
    counted += count.count;
  }
  // Every minute, and the end.
  EXPECT_EQ(counts.size(), 4u) << log;
  EXPECT_EQ(counted + 20 + 1, std::stoull(ReadText(calls))) << log;
}

}  // namespace
