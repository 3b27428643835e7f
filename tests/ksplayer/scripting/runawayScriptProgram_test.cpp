// A script that never ends, in the real player under Xvfb: SIGTERM ends the
// run as cleanly as ever (exit status 0, the volumes written to the user's
// config.ini), whether the script is a definition script running at
// start-up, a frame handler, a frame handler catching the error that stops
// it, or a script that removed the stop hook (the signal sets it again);
// and closing the window ends it too. Where the script's stop cannot end it
// (C code that runs long), the run ends after a grace period or at a second
// signal, the volumes still written; where they cannot be, the status is
// the signal's. Each run waits for the script's own sign that it spins (a
// file it writes) before it is ended; a run whose script must be inside a
// long library call then also waits for the system's sign of that (the
// call its thread sleeps in, or the CPU time it spends there); where the
// system does not show the call, that run is left out and the test says
// why.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/control/testGame.h"
#include "ksplayer/playerRun.h"
#include "testsupport/action_builder.h"
#include "testsupport/fifo_guard.h"
// Last: its macros (None, Bool, Status and more) would change the headers above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace xmlname;
using ::testing::HasSubstr;

constexpr int kDefinitionScript = 1;

// Xlib's default handler ends this process at an error, and the windows
// of tests running beside it come and go while ours are looked at.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Sends the close request a desktop's close button sends (WM_DELETE_WINDOW)
// to those of the windows that have that title; false when none had it. A
// window that went away in the meantime is passed over.
bool SendCloseToWindowsTitled(Display* display, const std::vector<Window>& windows, const std::string& title) {
  const XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  bool sent = false;
  for (Window window : windows) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) continue;
    if (title == name) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(deleteWindow);
      event.xclient.data.l[1] = CurrentTime;
      sent = XSendEvent(display, window, False, NoEventMask, &event) != 0 || sent;
    }
    XFree(name);
  }
  // The errors of what was sent arrive while the handler still takes them.
  XSync(display, False);
  XSetErrorHandler(previous);
  return sent;
}

// The same for every top-level window.
bool CloseWindowTitled(const std::string& title) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Window root = DefaultRootWindow(display), parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> windows;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) windows.assign(children, children + count);
  if (children) XFree(children);
  const bool sent = SendCloseToWindowsTitled(display, windows, title);
  XCloseDisplay(display);
  return sent;
}

// One run of a game whose script spins, in a scratch directory of its own.
struct TSpinningRun {
  TSpinningRun() {
    // The window's title, which no other test's window has.
    title = "Runaway " + scratch.Path().filename().string();
    game.project.gameObject.SetString(GameGameName, title, kWriteOnChange);
  }
  // Lua that writes the sign that the script is about to spin.
  std::string Mark() const {
    return "local sign = io.open('" + marker.string() + "', 'w') sign:write('spinning') sign:close() ";
  }
  void DefinitionScript(const std::string& text) {
    TActionBuilder(game.project).Script("Runaway", text).SetInt(ScriptType, kDefinitionScript, kWriteOnChange);
  }
  void StartScript(const std::string& text) {
    const TObjectHandle start =
        TActionBuilder(game.project).Action("Start", {{eCmdExecuteLuaString, {}, {}, 0, 0, 0, text}});
    game.project.gameObject.AddLink(GameStartAction, start, false);
  }
  // Starts the game; true once its script spins.
  bool StartSpinning() {
    player.Start({"-w", "-lf", log.string(), game.Write().string()});
    return player.WaitForFile(marker);
  }
  // Ends the run as the user does: a signal, or the window's close.
  bool End(bool closeWindow) {
    if (closeWindow) return CloseWindowTitled(title);
    player.Signal(SIGTERM);
    return true;
  }
  bool WroteConfig() const { return !ConfigText().empty(); }
  // The user's config.ini; empty when there is none.
  std::string ConfigText() const {
    for (const auto& entry : fs::recursive_directory_iterator(scratch.Path() / "home"))
      if (entry.path().filename() == "config.ini") return ReadText(entry.path());
    return {};
  }

  TScratchDir scratch;
  TPlayerRun player{scratch.Path()};
  TTestGame game;
  std::string title;
  fs::path marker = scratch.Path() / "spinning";
  fs::path log = scratch.Path() / "run.log";
};

bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }


// The time the player's main loop gets to come back once the end is asked
// for: one a test never waits for, and one it need not wait long for.
constexpr const char* kEndlessGraceMs = "86400000";
constexpr const char* kShortGraceMs = "200";

// A volume only the running game knows: config.ini holds it when the
// volumes of the run were written.
constexpr const char* kSetMusicVolume = "setVolume(eMusicVolume, 37) ";
constexpr const char* kWrittenMusicVolume = "MusicVolume = 37";

// C code that computes for ages without a call back into Lua.
constexpr const char* kBacktrackingPattern = "string.find(string.rep('a', 1e5), '.-.-.-.-.-b')";

// Where the script must be when the test signals it: a script stops at its
// next call once the run is asked to end, so a signal that came before the
// script entered a long library call would stop it before the call.
enum class TInside {
  kAnywhere,     // the script ends the same wherever it is
  kSleep,        // inside a call that sleeps
  kComputation,  // inside a call that computes (a backtracking pattern)
};

// The main thread's first line in /proc: the system call it is blocked in,
// or -1 while it runs. Where the system does not show it (a kernel without
// the file, or one that keeps it from this process), -1 with the reason in
// `unseen`.
long MainThreadSystemCall(pid_t pid, std::string& unseen) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char text[32] = {};
  const ssize_t length = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
  if (length <= 0) unseen = path + (length == 0 ? " is empty" : " cannot be read: " + std::string(strerror(errno)));
  if (fd >= 0) close(fd);
  return length > 0 && std::isdigit(static_cast<unsigned char>(text[0])) ? std::stol(text) : -1;
}

// The main thread's user time in clock ticks (the 14th field of its stat;
// the command name before it is in parentheses).
long long MainThreadUserTicks(pid_t pid) {
  const std::string id = std::to_string(pid);
  const std::string stat = ReadText("/proc/" + id + "/task/" + id + "/stat");
  const size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return -1;
  std::istringstream fields(stat.substr(nameEnd + 2));
  std::string field;
  for (int number = 3; number < 14 && fields >> field;) ++number;
  long long ticks = -1;
  fields >> ticks;
  return ticks;
}

// The script's steps from its sign to its call take far less CPU time than
// a clock tick: once the main thread has spent this many ticks in user mode
// after the sign was seen, it spends them inside the call.
constexpr long long kTicksInsideTheCall = 20;

// Whether the script was seen inside its call; where the system cannot
// show that, why not.
struct TSeenInside {
  bool inside = false;
  std::string unseen;
};

// Waits until the player's script, which wrote its sign, is inside its call.
TSeenInside WaitUntilInside(const TPlayerRun& player, TInside inside) {
  const long long ticksAtTheSign = MainThreadUserTicks(player.Pid());
  const auto hangGuard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  TSeenInside seen;
  for (;;) {
    switch (inside) {
      case TInside::kAnywhere: seen.inside = true; return seen;
      case TInside::kSleep: {
        const long call = MainThreadSystemCall(player.Pid(), seen.unseen);
        if (!seen.unseen.empty()) return seen;
        if (call == SYS_nanosleep || call == SYS_clock_nanosleep) seen.inside = true;
        break;
      }
      case TInside::kComputation:
        if (ticksAtTheSign >= 0 && MainThreadUserTicks(player.Pid()) >= ticksAtTheSign + kTicksInsideTheCall)
          seen.inside = true;
        break;
    }
    if (seen.inside || std::chrono::steady_clock::now() > hangGuard) return seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Waits until the signal no longer waits to be taken by the player: two of
// a kind that both wait are taken as one.
bool WaitUntilTaken(const TPlayerRun& player, int number) {
  const auto hangGuard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (player.SignalSetHas("ShdPnd", number)) {
    if (std::chrono::steady_clock::now() > hangGuard) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(RunawayScriptProgram, SigtermEndsTheRunCleanlyWhereverTheScriptSpins) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  struct TCase {
    const char* where;
    bool definition;
    // The script, with MARK where it writes its sign.
    std::string script;
  };
  const std::vector<TCase> cases = {
      {"a definition script", true, "MARK while true do end"},
      {"a frame handler", false, "function spin() MARK while true do end end registerEventHandler('mainLoop', 'spin')"},
      {"a frame handler catching the error", false,
       "function spin() MARK while true do pcall(function() while true do end end) end end "
       "registerEventHandler('mainLoop', 'spin')"},
      {"a script that removed the stop hook", true, "debug.sethook() MARK while true do end"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.where);
    TSpinningRun run;
    std::string script = c.script;
    script.replace(script.find("MARK"), 4, run.Mark());
    if (c.definition)
      run.DefinitionScript(script);
    else
      run.StartScript(script);
    ASSERT_TRUE(run.StartSpinning()) << run.player.Stderr();
    run.player.Signal(SIGTERM);
    EXPECT_EQ(run.player.Wait(std::chrono::seconds(60)), 0) << run.player.Stderr() << ReadText(run.log);
    EXPECT_THAT(ReadText(run.log), HasSubstr("the script was stopped: the player is ending"));
    EXPECT_TRUE(run.WroteConfig()) << "the volumes are written back at a normal end";
  }
}

// Where the stop hook cannot end a script, SIGTERM still ends the run: the
// player writes the volumes and ends once the main loop has not come back
// within the grace period. A handler of the script's own that loops is not
// run for the stop, so the hook ends that script (the grace never passes).
TEST(RunawayScriptProgram, SigtermEndsTheRunWhereTheStopHookCannotEndTheScript) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  struct TCase {
    const char* what;
    std::string script;
    TInside inside;
    const char* graceMs;
    const char* logged;
  };
  const std::vector<TCase> cases = {
      {"an error handler that loops",
       "xpcall(function() while true do end end, function(e) while true do end end)", TInside::kAnywhere,
       kEndlessGraceMs, "the script was stopped: the player is ending"},
      {"an error handler that retries",
       "local function retry() xpcall(function() while true do end end, retry) end retry()", TInside::kAnywhere,
       kEndlessGraceMs, "the script was stopped: the player is ending"},
      {"a backtracking pattern", kBacktrackingPattern, TInside::kComputation, kShortGraceMs, "it ends now"},
      {"a long sleep", "require('socket').sleep(1e5)", TInside::kSleep, kShortGraceMs, "it ends now"},
  };
  std::string rowsUnseen;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSpinningRun run;
    run.player.Setenv("KSPLAYER_END_GRACE_MS", c.graceMs);
    run.DefinitionScript(kSetMusicVolume + run.Mark() + c.script);
    ASSERT_TRUE(run.StartSpinning()) << run.player.Stderr();
    const TSeenInside seen = WaitUntilInside(run.player, c.inside);
    if (!seen.unseen.empty()) {
      rowsUnseen += std::string(rowsUnseen.empty() ? "" : "; ") + c.what + ": " + seen.unseen;
      continue;
    }
    ASSERT_TRUE(seen.inside);
    run.player.Signal(SIGTERM);
    EXPECT_EQ(run.player.Wait(std::chrono::seconds(60)), 0) << run.player.Stderr() << ReadText(run.log);
    EXPECT_THAT(ReadText(run.log), HasSubstr(c.logged));
    EXPECT_THAT(run.ConfigText(), HasSubstr(kWrittenMusicVolume));
  }
  if (!rowsUnseen.empty()) GTEST_SKIP() << "rows not run, the script's call cannot be seen (" << rowsUnseen << ")";
}

// A script looping over a slow library call sees SIGTERM as soon as the
// call comes back: it is stopped, and the run ends in order (its finalizer
// runs, config.ini is written) with status 0. The script counts the rounds
// it makes once it can see that the signal was sent (a file written after
// it); the periodic check alone would let it make hundreds.
TEST(RunawayScriptProgram, ALoopOverASlowLibraryCallStopsAtTheNextCall) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  TSpinningRun run;
  run.player.Setenv("KSPLAYER_END_GRACE_MS", kEndlessGraceMs);
  const fs::path sent = run.scratch.Path() / "sent";
  const fs::path rounds = run.scratch.Path() / "rounds";
  run.DefinitionScript(kSetMusicVolume + std::string("roundsAfter = 0 keep = newproxy(true) ") +
                       "getmetatable(keep).__gc = function() local f = io.open('" + rounds.string() +
                       "', 'w') f:write(roundsAfter) f:close() end " + run.Mark() +
                       "while true do local ok = pcall(string.rep, 'x', 2^24) "
                       "if roundsAfter > 0 or io.open('" + sent.string() +
                       "') then roundsAfter = roundsAfter + 1 end end");
  ASSERT_TRUE(run.StartSpinning()) << run.player.Stderr();
  run.player.Signal(SIGTERM);
  WriteBytes(sent, {});
  EXPECT_EQ(run.player.Wait(std::chrono::seconds(60)), 0) << run.player.Stderr() << ReadText(run.log);
  EXPECT_THAT(ReadText(run.log), HasSubstr("the script was stopped: the player is ending"));
  EXPECT_THAT(run.ConfigText(), HasSubstr(kWrittenMusicVolume));
  ASSERT_TRUE(fs::exists(rounds)) << "the finalizer runs in the orderly shutdown";
  EXPECT_LE(std::stoi(ReadText(rounds)), 2);
}

// The user who asks again does not wait for the grace period.
TEST(RunawayScriptProgram, ASecondSignalEndsTheRunAtOnce) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  for (int second : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(second == SIGTERM ? "SIGTERM twice" : "SIGTERM, then SIGINT");
    TSpinningRun run;
    run.player.Setenv("KSPLAYER_END_GRACE_MS", kEndlessGraceMs);
    run.DefinitionScript(kSetMusicVolume + run.Mark() + kBacktrackingPattern);
    ASSERT_TRUE(run.StartSpinning()) << run.player.Stderr();
    ASSERT_TRUE(WaitUntilInside(run.player, TInside::kComputation).inside);
    run.player.Signal(SIGTERM);
    ASSERT_TRUE(WaitUntilTaken(run.player, SIGTERM));
    run.player.Signal(second);
    EXPECT_EQ(run.player.Wait(std::chrono::seconds(60)), 0) << run.player.Stderr() << ReadText(run.log);
    EXPECT_THAT(ReadText(run.log), HasSubstr("asked for again"));
    EXPECT_THAT(run.ConfigText(), HasSubstr(kWrittenMusicVolume));
  }
}

// The end at a second request cannot write config.ini (the per-user
// directory cannot be made): it is an end cut short, and its status says so.
TEST(RunawayScriptProgram, AnEndThatCannotWriteConfigIniEndsWithTheSignalsStatus) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  TSpinningRun run;
  const fs::path blocked = run.scratch.Path() / "home" / "not-a-directory";
  WriteBytes(blocked, {});
  run.player.Setenv("XDG_DATA_HOME", blocked.string());
  run.player.Setenv("KSPLAYER_END_GRACE_MS", kEndlessGraceMs);
  run.DefinitionScript(run.Mark() + kBacktrackingPattern);
  ASSERT_TRUE(run.StartSpinning()) << run.player.Stderr();
  ASSERT_TRUE(WaitUntilInside(run.player, TInside::kComputation).inside);
  run.player.Signal(SIGTERM);
  ASSERT_TRUE(WaitUntilTaken(run.player, SIGTERM));
  run.player.Signal(SIGINT);
  EXPECT_EQ(run.player.Wait(std::chrono::seconds(60)), 128 + SIGINT) << run.player.Stderr();
  EXPECT_THAT(ReadText(run.log), HasSubstr("asked for again"));
  EXPECT_FALSE(run.WroteConfig());
}

// The orderly shutdown runs the scripts' finalizers, where no stop hook
// reaches (Lua runs them with hooks off): one that never ends, or sleeps in
// C code, holds back neither a SIGTERM's end nor a window's close. The
// shutdown gets the grace period, then the volumes are written and the run
// ends.
TEST(RunawayScriptProgram, AFinalizerThatNeverEndsDoesNotHoldBackTheEnd) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  struct TCase {
    const char* what;
    const char* finalizer;
    bool closeWindow;
  };
  const std::vector<TCase> cases = {
      {"a finalizer that loops, SIGTERM", "debug.sethook() while true do end", false},
      {"a finalizer that sleeps in C, SIGTERM", "require('socket').sleep(1e5)", false},
      {"a finalizer that loops, the window closed", "while true do end", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSpinningRun run;
    run.player.Setenv("KSPLAYER_END_GRACE_MS", kShortGraceMs);
    // The sign after the finalizer is kept: a signal that stops the script
    // at its next call leaves the finalizer to run.
    run.DefinitionScript(std::string(kSetMusicVolume) + "local p = newproxy(true) getmetatable(p).__gc = function() " +
                         c.finalizer + " end keep = p " + run.Mark());
    ASSERT_TRUE(run.StartSpinning()) << run.player.Stderr();
    ASSERT_TRUE(run.End(c.closeWindow));
    EXPECT_EQ(run.player.Wait(std::chrono::seconds(60)), 0) << run.player.Stderr() << ReadText(run.log);
    EXPECT_THAT(ReadText(run.log), HasSubstr("shutdown did not end in time"));
    EXPECT_THAT(run.ConfigText(), HasSubstr(kWrittenMusicVolume));
  }
}

// The log goes to a FIFO whose reader stopped reading, and a script prints
// until the main thread is stuck in the middle of a line, holding the log:
// the end still comes after the grace period, the volumes written.
TEST(RunawayScriptProgram, ALogThatTakesNoBytesDoesNotHoldBackTheEnd) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  TSpinningRun run;
  ASSERT_EQ(mkfifo(run.log.c_str(), 0600), 0);
  // Opened before the player's writer, which waits for a reader; never read.
  const int reader = open(run.log.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  run.player.Setenv("KSPLAYER_END_GRACE_MS", kShortGraceMs);
  run.DefinitionScript(kSetMusicVolume + run.Mark() + "local line = string.rep('x', 1000) while true do print(line) end");
  ASSERT_TRUE(run.StartSpinning()) << run.player.Stderr();
  const auto hangGuard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!IsFifoFull(run.log) && std::chrono::steady_clock::now() < hangGuard)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(IsFifoFull(run.log));
  run.player.Signal(SIGTERM);
  EXPECT_EQ(run.player.Wait(std::chrono::seconds(60)), 0) << run.player.Stderr();
  EXPECT_THAT(run.ConfigText(), HasSubstr(kWrittenMusicVolume));
  close(reader);
}

// While a script runs, nobody reads the window system's queue but the
// script's own hook: the close request waits there until the hook looks.
TEST(RunawayScriptProgram, ClosingTheWindowEndsTheRunOfASpinningScript) {
  if (!HasDisplay()) GTEST_SKIP() << "the player needs a display; the program tests run under xvfb-run";
  TSpinningRun run;
  run.DefinitionScript(run.Mark() + "while true do end");
  ASSERT_TRUE(run.StartSpinning()) << run.player.Stderr();
  ASSERT_TRUE(CloseWindowTitled(run.title));
  EXPECT_EQ(run.player.Wait(std::chrono::seconds(60)), 0) << run.player.Stderr();
  EXPECT_THAT(ReadText(run.log), HasSubstr("the script was stopped: the player is ending"));
  EXPECT_TRUE(run.WroteConfig());
}

// A window of another program that went away between the listing of the
// windows and the look at its title costs nothing but that window.
TEST(RunawayScriptProgram, TheCloseRequestPassesOverAWindowThatWentAway) {
  if (!HasDisplay()) GTEST_SKIP() << "needs a display; the program tests run under xvfb-run";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, gone);
  XSync(display, False);
  EXPECT_FALSE(SendCloseToWindowsTitled(display, {gone}, "Runaway"));
  XCloseDisplay(display);
}

}  // namespace
