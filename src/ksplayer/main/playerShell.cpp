// Start-up and shutdown of the player.
#include "ksplayer/main/playerShell.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "baselib/containerPasswords.h"
#include "baselib/log.h"
#include "baselib/logRepeatLimit.h"
#include "baselib/standardpaths.h"
#include "baselib/stopwatch.h"
#include "datastruct/kestrovane.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/graphics_instance.h"
#include "ksplayer/control/gameControlFactory.h"
#include "ksplayer/control/gameScripting.h"
#include "ksplayer/debug/memoryStatistics.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/main/configFile.h"
#include "ksplayer/main/endOfRun.h"
#include "ksplayer/main/engineVersion.h"
#include "ksplayer/main/mainLoop.h"
#include "ksplayer/main/messageBox.h"
#include "ksplayer/main/miniDumper.h"
#include "ksplayer/main/scriptedInput.h"
#include "ksplayer/main/staticSetup.h"
#include "kstables/gameXmlNames.h"
#include "mmedialib/soundInterface.h"
#include "platform/terminationSignals.h"
#include "platform/userdirs.h"

namespace {

using namespace xmlname;

constexpr const char* kConfigFileName = "config.ini";
constexpr const char* kLogFileName = "messages.log";
// Full screen on a desktop wider than this takes the desktop's size.
constexpr double kWideDesktopRatio = 1.5;

// The lock file of the single-instance lock, named after the user.
std::string InstanceLockPath() {
  const std::string directory = platform::GetUserRuntimeDirectory();
  if (directory.empty()) return {};
  return directory + "/" + MakeSafePathComponent("Skarvel -" + GetLoginName()) + ".lock";
}

// Where no window system can be reached, SDL falls back to a video driver
// that shows nothing, and the game would run unseen until it is killed. Only
// a user who names such a driver in SDL_VIDEODRIVER wants that.
bool HasNoDisplay() {
  const char* current = SDL_GetCurrentVideoDriver();
  if (!current || (std::strcmp(current, "offscreen") != 0 && std::strcmp(current, "dummy") != 0)) return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return !asked || !EqualsNoCase(asked, current);
}

void ApplyPasswords(const TStartupValues& values) {
  if (values.gameDataPassword) TContainerPasswords::SetGameData(*values.gameDataPassword);
  if (values.savegamePassword) TContainerPasswords::SetSavegame(*values.savegamePassword);
  if (values.moviePassword) TContainerPasswords::SetMovie(*values.moviePassword);
}

TVolumes VolumesOf(const TSoundInterface& sound) {
  return {sound.GetMusicVolume(), sound.GetSoundVolume(), sound.GetSpeechVolume(), sound.GetMovieVolume(),
          sound.GetGlobalVolume()};
}

}  // namespace

TPlayerShell::TPlayerShell() = default;

TPlayerShell::~TPlayerShell() = default;

int TPlayerShell::Run(const std::vector<std::string>& arguments) {
  // A scripted session's clock runs before any timing starts.
  InstallSessionClock();
  const std::vector<std::string> options(arguments.size() > 1 ? arguments.begin() + 1 : arguments.end(),
                                         arguments.end());
  std::string report;
  if (!ParseCommandLine(options, commandLine_, report)) {
    std::fputs(report.c_str(), stderr);
    return kStartupFailed;
  }
  if (arguments.size() > 1 && commandLine_.logFile) {
    ShellState().logFileName = *commandLine_.logFile;
    if (auto target = TLogFileTarget::Open(*commandLine_.logFile)) {
      Log::SetTarget(std::move(target));
    } else {
      LOG_ERR("Cannot open the log file '%s'", commandLine_.logFile->c_str());
    }
  }

  const std::string lockPath = InstanceLockPath();
  switch (instanceLock_.Acquire(lockPath)) {
    case platform::TInstanceLock::TResult::kAcquired: break;
    case platform::TInstanceLock::TResult::kHeldElsewhere:
      LOG_ERR("Application is already running!");
      ShowMessageBox("", "The application is already running.");
      return kStartupFailed;
    case platform::TInstanceLock::TResult::kFailed:
      // Without a lock two players could run at once; that is all.
      LOG_WARN("Cannot take the single-instance lock '%s': %s", lockPath.c_str(), instanceLock_.ErrorText().c_str());
      break;
  }
  if (!arguments.empty()) ShellState().programPath = arguments.front();

  platform::InstallTerminationHandler();
  // A script stuck where the stop hook cannot reach it, or a shutdown that
  // does not end, must not keep the run from ending.
  endGuard_ = std::make_unique<platform::TTerminationGuard>(
      EndOfRunGrace(), [this](auto reason) { return EndRunAtOnce(reason, VolumesForTheEnd()); });
  const int status = RunGuarded();
  // The run is over: from here on a signal ends the process as it ends any
  // other.
  endGuard_->Stop();
  platform::UninstallTerminationHandler();
  return status;
}

int TPlayerShell::RunGuarded() {
  // SIGTERM, SIGINT and SIGHUP are ours: they end the run like closing the
  // window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
    LOG_ERR("Unable to open SDL: %s", SDL_GetError());
    ShowStartupFailure("SDL Init failed", "Couldn't init SDL. App will quit now.");
    return kStartupFailed;
  }
  if (HasNoDisplay()) {
    LOG_ERR("No display found: SDL could only start its '%s' video driver, which shows nothing.",
            SDL_GetCurrentVideoDriver());
    ShowStartupFailure("No display", "No display was found: the game cannot be shown. App will quit now.");
    SDL_Quit();
    return kStartupFailed;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();

  if (const TInitResult result = Init(); result != TInitResult::kReady) {
    LOG_ERR("Init failed, could not load game");
    // A window that cannot be made says so: the game file is not to blame.
    ShowStartupFailure("Init failed", result == TInitResult::kNoWindow
                                          ? "Init failed, could not create the game window.\n"
                                            "For more info view messages.log."
                                          : "Init failed, could not load game.\nThere is no game file or the game "
                                            "file is corrupted.\nFor more info view messages.log.");
    endGuard_->BeginShutdown();
    ShutdownApplication(false);
    SDL_Quit();
    return kStartupFailed;
  }

  TMainLoop loop;
  loop.SetInputFeed(feed_.get());
  QueueScriptedInput();
  {
    // A fault met on every frame (a handler whose call fails) is said a few
    // times and then counted; the counts are said every minute of play and
    // here, at the run's end, while the log is still the run's. An end the
    // end-of-run guard forces leaves out what was counted since the last:
    // the counts are the main thread's, and it may be stuck holding them.
    TLogRepeatLimit faults = TLogRepeatLimit::ForPlay();
    while (loop.IsRunning()) {
      TLogRepeatScope pass(faults);
      loop.RunMainLoopStep();
    }
  }
  endGuard_->BeginShutdown();
  ShutdownApplication(true);
  SDL_Quit();
  return 0;
}

void TPlayerShell::ShowStartupFailure(const char* title, const char* text) {
  platform::SetForcedExitStatus(kStartupFailed);
  {
    // A run that never started writes no volumes back.
    std::lock_guard lock(volumesLock_);
    volumeSource_ = nullptr;
    writtenVolumes_.reset();
  }
  ShowMessageBox(title, text);
}

TPlayerShell::TInitResult TPlayerShell::Init() {
  TShellState& shell = ShellState();
  SDL_StartTextInput();
  shell.windowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  Log::SetMaxLevel(kLogLevelEverything);
  values_ = TStartupValues();
  fixed_ = TFixedValues();
  ApplyCommandLine(commandLine_, values_, fixed_);
  TStandardPaths::SetUseLocalDir(values_.useLocalDir);
  // The program directory's file names the game file only when the command
  // line did not; its game-data password counts in any case, since nothing
  // else can open the game file.
  ReadConfigFiles(true);
  ApplyPasswords(values_);
  Log::SetMaxLevel(values_.logLevel);

  gameControl_ = CreateGameControl();
  SetGameControl(gameControl_.get());
  TKestrovane::SetNoNamesFlag(true);
  TStopwatch stopwatch;

  std::string gamePath = values_.gameFile;
  std::string password;
  if (!gameControl_->PreLoad(gamePath, password, true)) {
    LOG_ERR("%s", ("Loading game from file '" + values_.gameFile + "' failed!").c_str());
    return TInitResult::kNoGame;
  }
  const long preloadMs = stopwatch.Elapsed();
  stopwatch.Restart();

  DeriveUserDirectories();
  if (!commandLine_.logFile) OpenLogFile();
  const TEngineVersion& version = GetEngineVersion();
  LOG_MSG("Engine Version: %s (Build %d from Build date: %s)", version.version, version.build, version.buildDate);
  LOG_MSG("Time needed for preloading game: %ld msec", preloadMs);

  ReadConfigFiles(false);
  ApplyPasswords(values_);
  Log::SetMaxLevel(values_.logLevel);

  WarnOfResolutionModeInWindow(values_, fixed_);
  if (!CreateRenderer()) return TInitResult::kNoWindow;

  if (TSoundInterface* sound = gameControl_->GetSoundEngine()) {
    const TVolumes& v = values_.volumes;
    sound->SetVolumes(v.music, v.sound, v.speech, v.movie, v.global);
    if (values_.noSounds) sound->SetDisabled(true);
  }
  {
    std::lock_guard lock(volumesLock_);
    volumeSource_ = gameControl_->GetSoundEngine();
    if (!volumeSource_) writtenVolumes_ = values_.volumes;
  }
  gameControl_->EnableMovies(!values_.noVideos);
  OpenScriptState(*gameControl_->GetGameData());

  const TObjectHandle settings = gameControl_->GetGameData()->GetGameObject();
  const TPoint resolution = settings.GetPoint(GameWindowResolution);
  shell.gameSize = {resolution.x, resolution.y};
  shell.viewport = {0, 0, resolution.x, resolution.y};
  shell.windowSize = values_.resolutionMode == kResolutionExplicit ? values_.windowSize : shell.gameSize;
  shell.holdTime = settings.GetInt(GameHoldTime);
  if (values_.fullscreen) {
    shell.windowFlags |= SDL_WINDOW_FULLSCREEN;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.h > 0) {
      const bool wide = static_cast<double>(desktop.w) / desktop.h > kWideDesktopRatio;
      if ((values_.resolutionMode == kResolutionAuto && wide) || values_.resolutionMode == kResolutionDesktop)
        shell.windowSize = {desktop.w, desktop.h};
    }
  }

  if (!OpenGameWindow(values_.resolutionMode == kResolutionExplicit)) {
    LOG_ERR("Unable to open screen surface.");
    return TInitResult::kNoWindow;
  }
  SDL_DisableScreenSaver();
  SDL_ShowCursor(SDL_DISABLE);

  capture_ = TFrameCapture::FromEnvironment();
  feed_ = TInputFeed::FromEnvironment();
  if (capture_.IsActive() || feed_)
    gameControl_->SetBeforePresent([this] {
      capture_.OnFramePainted();
      if (feed_) feed_->OnFramePainted();
    });

  if (!gameControl_->LoadAndInitGame(gamePath, password, values_.language, true)) return TInitResult::kNoGame;
  LOG_MSG("Time needed for loading game: %ld msec", static_cast<long>(stopwatch.Elapsed()));
  gameControl_->RegisterGameHandler();

  if (values_.intro) {
    // The fully loaded game's object: the one read at pre-load is gone.
    const TObjectHandle loaded = gameControl_->GetGameData()->GetGameObject();
    gameControl_->PlayMovie(loaded.GetPath(GameIntro), loaded.GetBool(GameFullScreenIntro), 3);
  }
  // "-s N" names menu savegame N (not bookmark N, which the action parts'
  // numbers name). One that does not load starts the game from its
  // beginning rather than leaving the window without a scene.
  gameControl_->StartGame(values_.savegameSlot);
  return TInitResult::kReady;
}

void TPlayerShell::ReadConfigFiles(bool programDirectoryFile) {
  if (programDirectoryFile) {
    const std::filesystem::path file = std::filesystem::path(TStandardPaths().GetDataDir()) / kConfigFileName;
    LoadConfigFile(file, fixed_.gameFile ? PasswordTargetsFor(values_) : ConfigTargetsFor(values_, fixed_, true));
  } else {
    LoadConfigFile(TStandardPaths().GetConfigDir() + kConfigFileName, ConfigTargetsFor(values_, fixed_, false));
  }
}

void TPlayerShell::DeriveUserDirectories() {
  TShellState& shell = ShellState();
  const TObjectHandle settings = gameControl_->GetGameData()->GetGameObject();
  const std::string company = settings.GetString(GameCompanyName);
  const std::string name = settings.GetString(GameGameName);
  const std::string fileName = std::filesystem::path(values_.gameFile).stem().string();
  shell.windowTitle = name.empty() ? fileName : name;
  TStandardPaths::SetNames(company, name, fileName);
  MiniDumper::SetDumpDir(TStandardPaths().GetLogFileDir().c_str());
}

void TPlayerShell::OpenLogFile() {
  TShellState& shell = ShellState();
  shell.logFileName = TStandardPaths().GetLogFileDir() + kLogFileName;
  if (auto target = TLogFileTarget::Open(shell.logFileName)) {
    Log::SetTarget(std::move(target));
  } else {
    LOG_ERR("Cannot open the log file '%s'", shell.logFileName.c_str());
  }
}

bool TPlayerShell::CreateRenderer() {
  const TObjectHandle settings = gameControl_->GetGameData()->GetGameObject();
  renderer_ = std::make_unique<TGraphicsOGL>(nullptr, values_.useTextureForWidescreen,
                                             settings.GetBool(GameNearestNeighborInterpolation),
                                             settings.GetInt(GamePicBufferSize), settings.GetInt(GamePreloadPicThreads),
                                             settings.GetInt(GamePreloadedPicBufferSize), values_.fullscreen,
                                             &MemoryStatistics());
  SetGraphics(renderer_.get());
  return true;
}

std::optional<TVolumes> TPlayerShell::VolumesForTheEnd() {
  std::lock_guard lock(volumesLock_);
  if (!volumeSource_) return writtenVolumes_;
  return VolumesOf(*volumeSource_);
}

TVolumes TPlayerShell::CurrentVolumes() const {
  TSoundInterface* sound = gameControl_ ? gameControl_->GetSoundEngine() : nullptr;
  return sound ? VolumesOf(*sound) : values_.volumes;
}

void TPlayerShell::ShutdownApplication(bool writeVolumes) {
  if (gameControl_) {
    // Without a sound engine the volumes read at start-up go back unchanged.
    const TVolumes volumes = CurrentVolumes();
    {
      // The end-of-run guard writes these from now on, should the rest of
      // the shutdown not end: the sound engine goes with the game control.
      std::lock_guard lock(volumesLock_);
      volumeSource_ = nullptr;
      if (writeVolumes) writtenVolumes_ = volumes;
    }
    if (writeVolumes) WriteVolume(volumes);
    std::unique_ptr<TKestrovane> gameData = gameControl_->ReleaseGameData();
    SetGameControl(nullptr);
    gameControl_.reset();
    // Closing collects the script values, and the objects they held.
    CloseScriptState();
    gameData.reset();
    TKestrovane::FreeFieldTable();
  }
  if (renderer_) {
    renderer_->ClearSpriteCache();
    SetGraphics(nullptr);
    renderer_.reset();
  }
  CloseGameWindow();
  Log::Flush();
  Log::SetTarget(nullptr);
}

int RunPlayer(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  TPlayerShell shell;
  return shell.Run(arguments);
}
