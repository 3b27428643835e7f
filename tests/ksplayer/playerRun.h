// Runs the built player as a separate process for the program tests: with a
// home, XDG directories and a runtime directory of its own inside a scratch
// directory (so nothing of the real user is read or written and parallel
// tests never share a lock), no message boxes, software OpenGL, and its
// standard output and error caught in files.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/scratch_dir.h"

extern char** environ;

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TPlayerRun {
 public:
  // The user's directories of the player live under root.
  explicit TPlayerRun(const std::filesystem::path& root) : root_(root) {
    std::filesystem::create_directories(root_ / "home");
    std::filesystem::create_directories(root_ / "runtime");
    chmod((root_ / "runtime").c_str(), 0700);
    Setenv("HOME", (root_ / "home").string());
    Setenv("XDG_DATA_HOME", (root_ / "home" / "data").string());
    Setenv("XDG_CONFIG_HOME", (root_ / "home" / "config").string());
    Setenv("XDG_RUNTIME_DIR", (root_ / "runtime").string());
    Setenv("KSPLAYER_NO_DIALOGS", "1");
    Setenv("LIBGL_ALWAYS_SOFTWARE", "1");
    Setenv("SDL_AUDIODRIVER", "dummy");
    // The game's sound engine plays into OpenAL Soft's null output.
    Setenv("ALSOFT_DRIVERS", "null");
  }
  ~TPlayerRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Setenv(const std::string& name, const std::string& value) {
    for (std::string& own : extra_)
      if (own.rfind(name + "=", 0) == 0) {
        own = name + "=" + value;
        return;
      }
    extra_.push_back(name + "=" + value);
  }
  // Leaves the variable out of the player's environment.
  void Unsetenv(const std::string& name) { removed_.push_back(name); }
  // Starts the player with standard input, output and error closed, as a
  // program started by one that closed them finds them.
  void CloseStandardDescriptors() { closeStandard_ = true; }
  // Starts the player with the signal ignored, as nohup (SIGHUP) or a
  // shell's background job (SIGINT) starts it.
  void IgnoreAtStart(int number) { ignored_.push_back(number); }
  // Starts the player with the signal blocked, as a launcher whose threads
  // block it starts it.
  void BlockAtStart(int number) { blocked_.push_back(number); }
  // Starts the player with at most this much address space, as a system
  // short of memory leaves it.
  void LimitAddressSpace(rlim_t bytes) { addressSpace_ = bytes; }
  // Starts the player with files that may grow to this size at most
  // (ulimit -f), with the limit's signal at its default action, as a shell
  // starts it.
  void LimitFileSize(rlim_t bytes) { fileSize_ = bytes; }
  // Where the player's per-user files of the demo game go.
  std::filesystem::path DemoUserDir() const { return root_ / "home" / "data" / "Kestrovane Demo" / "The Garden Key"; }
  std::filesystem::path Root() const { return root_; }

  // Starts the program (argv[0] is the program) in the background.
  void Start(const std::vector<std::string>& arguments, const std::string& program = KSPLAYER_PROGRAM) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('='));
      bool replaced = false;
      for (const std::string& own : extra_) replaced = replaced || own.rfind(name + "=", 0) == 0;
      for (const std::string& gone : removed_) replaced = replaced || gone == name;
      if (!replaced) environment.push_back(text);
    }
    environment.insert(environment.end(), extra_.begin(), extra_.end());
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    const std::string out = (root_ / "stdout").string();
    const std::string err = (root_ / "stderr").string();
    const std::string directory = root_.string();
    const bool closeStandard = closeStandard_;
    const std::vector<int> ignored = ignored_;
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int number : blocked_) sigaddset(&blocked, number);
    const rlim_t addressSpace = addressSpace_;
    const rlim_t fileSize = fileSize_;
    pid_ = fork();
    if (pid_ == 0) {
      // As a terminal starts it, whatever started the tests (nohup, a
      // shell's background job), unless the test asks otherwise.
      for (int number : {SIGTERM, SIGINT, SIGHUP}) signal(number, SIG_DFL);
      for (int number : ignored) signal(number, SIG_IGN);
      sigprocmask(SIG_SETMASK, &blocked, nullptr);
      if (addressSpace != RLIM_INFINITY) {
        const rlimit limit{addressSpace, addressSpace};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
      }
      if (fileSize != RLIM_INFINITY) {
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{fileSize, fileSize};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
      }
      if (closeStandard) {
        for (int descriptor = 0; descriptor <= 2; ++descriptor) close(descriptor);
      } else {
        freopen(out.c_str(), "w", stdout);
        freopen(err.c_str(), "w", stderr);
      }
      if (chdir(directory.c_str()) != 0) _exit(127);
      std::vector<char*> args, env;
      for (std::string& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      for (std::string& e : environment) env.push_back(e.data());
      env.push_back(nullptr);
      execve(program.c_str(), args.data(), env.data());
      _exit(127);
    }
  }

  // Waits for the end; answers the exit status, or 128 + the signal that
  // ended it, or -1 after the timeout (the process is then killed).
  int Wait(std::chrono::seconds timeout = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (pid_ > 0) {
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  int Run(const std::vector<std::string>& arguments) {
    Start(arguments);
    return Wait();
  }
  void Signal(int number) {
    if (pid_ > 0) kill(pid_, number);
  }
  // The running player's process id; -1 when none runs.
  pid_t Pid() const { return pid_; }
  // Whether the signal is in one of the signal sets that the running
  // player's /proc status shows ("SigIgn", "SigCgt", "ShdPnd" ...).
  bool SignalSetHas(const std::string& set, int number) const {
    std::istringstream status(ReadText("/proc/" + std::to_string(pid_) + "/status"));
    for (std::string line; std::getline(status, line);) {
      if (line.rfind(set + ":", 0) != 0) continue;
      const unsigned long long signals = std::stoull(line.substr(set.size() + 1), nullptr, 16);
      return (signals >> (number - 1)) & 1;
    }
    return false;
  }

  // Waits until the file exists (the player renames a capture into place).
  bool WaitForFile(const std::filesystem::path& file, std::chrono::seconds timeout = std::chrono::seconds(60)) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (std::filesystem::exists(file)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string Stdout() const { return ReadText(root_ / "stdout"); }
  std::string Stderr() const { return ReadText(root_ / "stderr"); }

 private:
  std::filesystem::path root_;
  std::vector<std::string> extra_;
  std::vector<std::string> removed_;
  bool closeStandard_ = false;
  std::vector<int> ignored_;
  std::vector<int> blocked_;
  rlim_t addressSpace_ = RLIM_INFINITY;
  rlim_t fileSize_ = RLIM_INFINITY;
  pid_t pid_ = -1;
};
