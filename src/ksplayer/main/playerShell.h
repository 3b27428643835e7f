// The player program: the entry function's road through the command line,
// the early log, the single-instance lock, SDL, start-up (Init), the main
// loop and the orderly shutdown. Every failure before the main loop ends the
// run with exit status 255 after a message box; a normal run ends with 0,
// an end cut short (the third request, an end of the end-of-run guard that
// could not write config.ini) with 128 + the signal.
//
// Ownership: the shell owns the game control (created through
// CreateGameControl, reached by everyone else through GetGameControl), the
// renderer (reached through GetGraphics), the instance lock, the log target
// and the frame capture. The project is the game control's until shutdown,
// which takes it, deletes the game control and then the project. The shell
// also owns the end-of-run guard, which ends the process when the main loop
// does not come back after the user asked to end the run, or the shutdown
// does not end.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ksplayer/main/commandLine.h"
#include "ksplayer/main/frameCapture.h"
#include "ksplayer/main/inputFeed.h"
#include "ksplayer/main/startupOptions.h"
#include "platform/instanceLock.h"
#include "platform/terminationGuard.h"

class TGameControl;
class TGraphicsOGL;
class TSoundInterface;

// Exit status of a failed start-up.
inline constexpr int kStartupFailed = 255;

class TPlayerShell {
 public:
  TPlayerShell();
  ~TPlayerShell();
  TPlayerShell(const TPlayerShell&) = delete;
  TPlayerShell& operator=(const TPlayerShell&) = delete;

  // The whole run; answers the exit status.
  int Run(const std::vector<std::string>& arguments);

 private:
  enum class TInitResult { kReady, kNoGame, kNoWindow };
  // The run from SDL's start to the shutdown's end, under the end-of-run
  // guard; answers the exit status.
  int RunGuarded();
  // Shows why the start-up failed; a run ended while the box waits ends
  // with the start-up's failure status.
  void ShowStartupFailure(const char* title, const char* text);
  TInitResult Init();
  void ReadConfigFiles(bool programDirectoryFile);
  void DeriveUserDirectories();
  void OpenLogFile();
  bool CreateRenderer();
  // The window at the shell's window size; when that size was asked for
  // (explicitSize) and the display cannot show it, or when the window cannot
  // be made, a window of the game's size, then of the desktop's, with a
  // warning naming the size asked for.
  bool OpenGameWindow(bool explicitSize);
  bool CreateWindowGL(const TSize& windowSize, const TSize& gameSize, int brightness);
  // Ends the window and its context once the GPU's work on them is done.
  void CloseGameWindow();
  void ShutdownApplication(bool writeVolumes);
  TVolumes CurrentVolumes() const;
  // The volumes the end-of-run guard writes: the sound engine's while it
  // runs, the ones the shutdown wrote once it is gone, none before they are
  // known (the defaults would replace the user's). Any thread.
  std::optional<TVolumes> VolumesForTheEnd();

  TCommandLine commandLine_;
  TStartupValues values_;
  TFixedValues fixed_;
  platform::TInstanceLock instanceLock_;
  std::unique_ptr<TGameControl> gameControl_;
  std::unique_ptr<TGraphicsOGL> renderer_;
  TFrameCapture capture_{std::string(), 1};
  std::unique_ptr<TInputFeed> feed_;
  // What VolumesForTheEnd reads. The main thread holds the lock only while
  // it copies these, never while it runs game code.
  std::mutex volumesLock_;
  TSoundInterface* volumeSource_ = nullptr;
  std::optional<TVolumes> writtenVolumes_;
  // Last: it goes first, before anything its last steps read.
  std::unique_ptr<platform::TTerminationGuard> endGuard_;
};

// The entry function: argv[0] is the program path.
int RunPlayer(int argc, char** argv);
