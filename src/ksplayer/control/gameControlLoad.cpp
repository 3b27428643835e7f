// Opening, loading, setting up, starting and replacing the game.
#include <filesystem>
#include <new>
#include <system_error>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/log.h"
#include "baselib/logErrorHold.h"
#include "baselib/logText.h"
#include "baselib/standardpaths.h"
#include "baselib/stopwatch.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/sprite_cache.h"
#include "kscommon/fontManager.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/control/cursorControl.h"
#include "ksplayer/control/gameControlEvth.h"
#include "ksplayer/control/gameControlFactory.h"
#include "ksplayer/control/gameScripting.h"
#include "ksplayer/control/loadingControl.h"
#include "ksplayer/control/memoryRunningOut.h"
#include "ksplayer/debug/console.h"
#include "ksplayer/debug/memoryStatistics.h"
#include "ksplayer/savegames/savegameManaged.h"
#include "ksplayer/savegames/savegameState.h"
#include "ksplayer/scenes/sceneActionarea.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/scriptingutils.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"
#include "mmedialib/soundInterface.h"

namespace {

namespace fs = std::filesystem;
using namespace xmlname;

// A game file named relative to the program directory.
fs::path InProgramDirectory(const fs::path& file) {
  if (file.is_absolute()) return file;
  return fs::path(TStandardPaths().GetDataDir()) / file;
}

// Why the loaded project cannot be played, or empty: a game needs a
// character and one of them to start with.
std::string WhyNotStartable(const TKestrovane& project) {
  TObjectList characters;
  project.GetTableObjects(eCharacters, &characters, false);
  if (characters.empty()) return "There must be at least one character for a valid game.";
  const TObjectHandle first = project.GetGameObject().GetLink(GameFirstCharacter);
  for (const TObjectHandle& character : characters)
    if (character == first) return {};
  return "An active character must be defined for a valid game.";
}

// The text language by name: the first language of that name, else the
// first language; nothing without languages.
void SelectTextLanguage(const TKestrovane& project, const std::string& name) {
  TObjectList languages;
  project.GetTableObjects(eLanguages, &languages, false);
  if (languages.empty()) return;
  for (const TObjectHandle& language : languages)
    if (name == language.GetName().CStr()) {
      SetTextLanguage(language);
      return;
    }
  SetTextLanguage(languages.front());
}

// The name of the language the game shows its texts in: the one the player
// was started in, or changed to in play; else its standard language's.
std::string TextLanguageName(const TKestrovane& project) {
  TObjectList languages;
  project.GetTableObjects(eLanguages, &languages, false);
  for (const TObjectHandle& language : languages)
    if (language.GetObjectId().GetObjectId() == GetTextLanguageId()) return language.GetName().CStr();
  return project.GetGameObject().GetLink(GameStandardLanguage).GetName().CStr();
}

// The one line of a replacement refused, the running game as it was.
void SayReplacementRefused(const fs::path& file, const char* why) noexcept {
  SayErrorIfMemoryAllows([&] {
    return "The game cannot be replaced by '" + LoggableText(file.string()) + "' (" + why +
           "); the running game goes on.";
  });
}

}  // namespace

bool THGameControl::PreLoad(std::string& gamePath, std::string& password, bool withLoadingScreen) {
  fs::path file;
  if (!PreLoadInto(*game_, gamePath, password, withLoadingScreen, file)) return false;
  gamePath_ = file;
  return true;
}

bool THGameControl::PreLoadInto(TKestrovaneGame& project, std::string& gamePath, std::string& password,
                                bool withLoadingScreen, fs::path& resolvedFile) {
  if (gamePath.empty()) return false;
  fs::path file = gamePath;
  if (!file.is_absolute()) {
    file = InProgramDirectory(file);
    LOG_MSG("m_gamePath: %s", LoggableText(file.string()).c_str());
  }
  password.clear();
  if (TComposedFileManager::IsContainerGameFile(file)) {
    password = TContainerPasswords::GameData();
    if (!TComposedFileManager::OpenMainContainer(file, password)) return false;
    gamePath = TComposedFileManager::MakeProjectEntryName(file, TComposedFileManager::GetMainContainer().GetEntryCount());
  } else {
    // Editor project files, and anything else, are read from the full path.
    gamePath = file.string();
  }
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return false;
  fs::current_path(file.parent_path(), error);
  if (!project.LoadGame(gamePath, password, 0, false, nullptr, nullptr)) return false;

  const TObjectHandle gameObject = project.GetGameObject();
  if (withLoadingScreen) {
    TObjectList loadings;
    project.GetTableObjects(eLoadings, &loadings, false);
    TLoadingScreenInfo info;
    if (!loadings.empty()) ReadLoadingScreenInfo(info, loadings.front());
    SetLoadingScreenInfo(info);
  }
  OpenSideContainersOf(gameObject);
  resolvedFile = file;
  return true;
}

void THGameControl::OpenSideContainersOf(const TObjectHandle& gameObject) {
  TComposedFileManager::OpenSideContainers(
      TContainerPasswords::GameData(), gameObject.GetInt(GameGameComposedFiles), gameObject.GetPath(GameGameComposedFile),
      gameObject.GetInt(GameSceneComposedFiles), gameObject.GetPath(GameSceneComposedFile),
      gameObject.GetInt(GameCharacterComposedFiles), gameObject.GetPath(GameCharacterComposedFile),
      gameObject.GetInt(GameInterfaceComposedFiles), gameObject.GetPath(GameInterfaceComposedFile),
      gameObject.GetInt(GameMovieComposedFiles), gameObject.GetPath(GameMovieComposedFile));
}

bool THGameControl::LoadAndInitGame(const std::string& gamePath, const std::string& password,
                                    const std::string& language, bool withLoadingScreen) {
  if (!LoadProject(*game_, gamePath, password, withLoadingScreen)) return false;
  return SetUpLoadedGame(language, withLoadingScreen);
}

bool THGameControl::LoadProject(TKestrovaneGame& project, const std::string& gamePath, const std::string& password,
                                bool withLoadingScreen) {
  const TPoint size = project.GetGameObject().GetPoint(GameWindowResolution);
  SetGameSize(size.x, size.y);
  if (withLoadingScreen) ShowLoadingScreen();
  BeginMemoryMeasure("Struktur");
  const bool loaded = project.LoadGame(gamePath, password, 1, false, withLoadingScreen ? this : nullptr, nullptr);
  EndMemoryMeasure();
  if (withLoadingScreen) EndLoadingScreen();
  if (!loaded) {
    LOG_ERR("Error loading game data from file '%s'", LoggableText(gamePath).c_str());
    return false;
  }
  return true;
}

void THGameControl::HoldGameFileName() {
  // The project names the file its maker wrote; the game may run from a
  // copy of another name or case.
  game_->GetGameObject().SetPath(GameComposedFile, gamePath_.filename().string(), kWriteOnChange);
}

bool THGameControl::SetUpLoadedGame(const std::string& language, bool withLoadingScreen) {
  const TObjectHandle gameObject = game_->GetGameObject();
  HoldGameFileName();
  if (TGraphicsInterface* renderer = GetGraphics()) {
    renderer->SetTextureFilters(gameObject.GetInt(GameMinificationFilter), gameObject.GetInt(GameMagnificationFilter));
    renderer->PreallocateTextures(gameObject.GetInt(GamePreallocatedTextures));
    renderer->GetSpriteCache().SetCacheSize(gameObject.GetInt(GamePictureCacheSize));
  }
  const TPoint size = gameObject.GetPoint(GameWindowResolution);
  SetGameSize(size.x, size.y);

  SelectTextLanguage(*game_, language.empty() ? gameObject.GetLink(GameStandardLanguage).GetName().CStr() : language);

  TObjectList cursors;
  game_->GetTableObjects(eCursors, &cursors, false);
  for (const TObjectHandle& cursor : cursors) cursorControl_->AddCursor(cursor);
  TObjectList buttons;
  game_->GetTableObjects(eButtons, &buttons, false);
  for (const TObjectHandle& button : buttons) {
    const TObjectHandle cursor = button.GetLink(ButtonCursor);
    if (!cursor.IsEmpty())
      cursorControl_->AddCursorCommand(cursor.GetObjectId().GetObjectId(), button.GetObjectId().GetObjectId());
  }
  ApplyPlayerWideSettings();

  if (!Init()) {
    LOG_ERR("Failed to initialize game.");
    return false;
  }
  if (withLoadingScreen && GetLoadingControl()) GetLoadingControl()->StopMusic(GetSoundEngine());
  return true;
}

bool THGameControl::Init() {
  TObjectHandle gameObject = game_->GetGameObject();
  sceneToShow_ = gameObject.GetLink(GameFirstScene);
  gameObject.AddLink(GameCurrentScene, sceneToShow_, true);
  gameObject.SetBool(GameScrollCenterCharacter, true, kWriteOnChange);
  gameObject.SetBool(GameScrollTo, false, kWriteOnChange);
  gameObject.SetPoint(GameScrollPosition, {0, 0}, kWriteOnChange);
  gameObject.SetInt(GameScrollDirectionHorizontal, 0, kWriteOnChange);
  gameObject.SetInt(GameScrollDirectionVertical, 0, kWriteOnChange);

  if (!scene_) scene_ = std::make_unique<THScene>();
  int width = 0, height = 0;
  GetGameSize(width, height);
  scene_->InitSize(width, height);
  SetScenePaintControl(scene_.get());
  lastMousePosition_ = {-1, -1};
  BuildSceneActionAreas(*game_);
  TStopwatch stopwatch;

  if (!InitCharacters()) return false;
  InitInterfaces();
  RestoreActiveCommand();
  LOG_MSG("Interfaces loaded. Needed time: %ld ms", static_cast<long>(stopwatch.Elapsed()));
  stopwatch.Restart();

  InitFonts();
  InitKeyActions();
  InitScripts();
  LOG_MSG("Scripts loaded. Needed time: %ld ms", static_cast<long>(stopwatch.Elapsed()));
  GetConsole().InitLayout();
  return true;
}

bool THGameControl::InitCharacters() {
  const std::string why = WhyNotStartable(*game_);
  if (!why.empty()) {
    LOG_ERR("%s", why.c_str());
    return false;
  }
  CreateCharacters();
  TObjectHandle gameObject = game_->GetGameObject();
  const TObjectHandle first = gameObject.GetLink(GameFirstCharacter);
  gameObject.AddLink(GameCurrentCharacter, first, false);
  gameObject.AddLink(GameScrollCharacter, first, false);
  gameObject.AddLink(GameActiveCommand, first.GetLink(CharacterActiveCommand), false);
  return true;
}

void THGameControl::InitFonts() {
  TObjectList fonts;
  game_->GetTableObjects(eFonts, &fonts, true);
  fontManager_->CreateFonts(fonts);
}

void THGameControl::InitKeyActions() { keyActions_ = BuildKeyActions(game_->GetGameObject()); }

void THGameControl::InitScripts() { RunDefinitionScripts(*game_); }

void THGameControl::ShowCurrentScene() {
  TBusy busy(*this);
  if (TSoundInterface* sound = GetSoundEngine()) sound->StopAll();
  if (scene_) scene_->EnterScene(sceneToShow_, false);
}

void THGameControl::RunStartAction() {
  TBusy busy(*this);
  const TObjectHandle start = game_->GetGameObject().GetLink(GameStartAction);
  if (start.IsEmpty()) return;
  TGAction::AddRunningAction(start);
  TGAction::ExecuteRunningActions();
}

void THGameControl::StartGame(int menuSavegame) {
  if (menuSavegame >= 0) {
    TSavegameLoadEnd end = TSavegameLoadEnd::kRefused;
    const auto fileOf = [menuSavegame] { return TMSavegame(false, menuSavegame, 0, 0).GetFileName(); };
    fs::path file;
    std::string startsAnew;
    LoadRefusedWhereMemoryRunsOut([&] { return "'" + LoggableText((file.empty() ? fileOf() : file).string()) + "'"; },
                                  [&] {
                                    file = fileOf();
                                    startsAnew = "The savegame '" + LoggableText(file.string()) +
                                                 "' could not be loaded: the game starts from its beginning.";
                                    std::unique_ptr<TSavegameStateRead> state = ReadSavegameFile(file);
                                    if (state) end = LoadSavegameStateNow(file, state->GetGameFile(), *state);
                                    return end == TSavegameLoadEnd::kLoaded;
                                  });
    // Refused after its switch, the load started the game it switched to
    // and said why.
    if (end != TSavegameLoadEnd::kRefused) return;
    // The refusal was said in its one error line, naming the file and the
    // reason; what follows from it is no second error.
    if (!startsAnew.empty()) LOG_WARN("%s", startsAnew.c_str());
  }
  ShowCurrentScene();
  RunStartAction();
}

bool THGameControl::ReplaceGame(const fs::path& gameFile, bool runStartAction) {
  try {
    const fs::path file = InProgramDirectory(gameFile);
    std::error_code error;
    if (!fs::exists(file, error)) {
      LOG_ERR("game file does not exists %s", LoggableText(file.string()).c_str());
      return false;
    }
    std::string why;
    std::unique_ptr<TReplacement> replacement = LoadReplacement(file, runStartAction, why);
    if (!replacement) {
      SayReplacementRefused(file, why.c_str());
      return false;
    }
    if (busy_ > 0 || IsScriptRunning()) {
      pendingReplace_ = std::move(replacement);
      return true;
    }
    return SwitchToReplacement(*replacement);
  } catch (const std::bad_alloc& failure) {
    SayReplacementRefused(gameFile, failure.what());
    return false;
  }
}

// What opening another game file changes of the running game's
// surroundings, kept while it lives: its containers, the working directory,
// the loading screen and the game size. They are put back as it goes,
// whichever way, unless the switch left them to the new game; where putting
// them back runs out of memory, the running game could not read its files
// and the player ends in a fatal line.
class THGameControl::TRunningSurroundings {
 public:
  explicit TRunningSurroundings(THGameControl& control)
      : control_(control),
        gameObject_(control.game_->GetGameObject()),
        loadingScreen_(control.GetLoadingScreenInfo()),
        cannotPutBack_("The running game's files cannot be opened again: memory ran out while another game file was "
                       "opened.") {
    control.GetGameSize(width_, height_);
    std::error_code error;
    directory_ = fs::current_path(error);
  }
  ~TRunningSurroundings() {
    if (leftToNewGame_) return;
    EndFatallyWhereMemoryRunsOut(cannotPutBack_, [this] {
      OpenGameFiles(control_.gamePath_, gameObject_);
      std::error_code error;
      fs::current_path(directory_, error);
      control_.SetLoadingScreenInfo(loadingScreen_);
      control_.SetGameSize(width_, height_);
    });
  }
  TRunningSurroundings(const TRunningSurroundings&) = delete;
  TRunningSurroundings& operator=(const TRunningSurroundings&) = delete;

  void LeaveToNewGame() { leftToNewGame_ = true; }

 private:
  THGameControl& control_;
  const TObjectHandle gameObject_;
  const TLoadingScreenInfo loadingScreen_;
  const std::string cannotPutBack_;
  int width_ = 0, height_ = 0;
  fs::path directory_;
  bool leftToNewGame_ = false;
};

std::unique_ptr<THGameControl::TReplacement> THGameControl::LoadReplacement(const fs::path& gameFile,
                                                                            bool runStartAction, std::string& why) {
  why.clear();
  if (!game_) {
    why = "no game runs";
    return nullptr;
  }
  auto replacement = std::make_unique<TReplacement>();
  replacement->project = std::make_unique<TKestrovaneGame>();
  replacement->runStartAction = runStartAction;
  // The running game's language, read before anything of the new game is.
  replacement->language = TextLanguageName(*game_);
  // The running game plays on until the switch, with its own containers,
  // directory and screen.
  const TRunningSurroundings running(*this);

  std::string gamePath = gameFile.string();
  std::string password;
  {
    // The caller says the refusal once, in its own words, with the first
    // reason the load's layers gave.
    TLogErrorHold hold;
    // The check runs inside the asking frame: it shows and plays nothing of
    // the new game, whose loading screen stands at the switch.
    if (!PreLoadInto(*replacement->project, gamePath, password, runStartAction, replacement->gameFile) ||
        !LoadProject(*replacement->project, gamePath, password, false)) {
      why = hold.TakeReason();
      if (why.empty()) why = "it does not load";
    } else {
      why = WhyNotStartable(*replacement->project);
    }
  }
  replacement->loadingScreen = GetLoadingScreenInfo();
  if (why.empty()) return replacement;
  return nullptr;
}

bool THGameControl::OpenGameFiles(const fs::path& gameFile, const TObjectHandle& gameObject) {
  if (TComposedFileManager::IsContainerGameFile(gameFile)) {
    if (!TComposedFileManager::OpenMainContainer(gameFile, TContainerPasswords::GameData())) return false;
  } else {
    // An editor project reads its pictures from plain files.
    TComposedFileManager::CloseAll();
  }
  OpenSideContainersOf(gameObject);
  return true;
}

bool THGameControl::SwitchToReplacement(TReplacement& replacement) {
  TBusy busy(*this);
  const std::string cannotSetUp = "The game file '" + LoggableText(replacement.gameFile.string()) +
                                  "' cannot be set up: memory ran out after the game it replaces was let go.";
  const TObjectHandle newGameObject = replacement.project->GetGameObject();
  {
    TRunningSurroundings running(*this);
    if (!OpenGameFiles(replacement.gameFile, newGameObject)) {
      LOG_ERR("The game cannot be replaced by '%s' (it does not open any more); the running game goes on.",
              LoggableText(replacement.gameFile.string()).c_str());
      return false;
    }
    std::error_code error;
    fs::current_path(replacement.gameFile.parent_path(), error);
    SetLoadingScreenInfo(replacement.loadingScreen);
    running.LeaveToNewGame();
  }
  // From the teardown on, the game it replaces is gone.
  bool setUp = false;
  EndFatallyWhereMemoryRunsOut(cannotSetUp, [&] {
    if (handlerRegistered_) game_->GetGameObject().RemoveEventHandler(this);
    handlerRegistered_ = false;
    TearDownRunningGame();
    fontManager_ = std::make_unique<TFontManager>();
    // Entry names repeat from game file to game file: no cached picture of
    // the old game may stand for one of the new.
    if (TGraphicsInterface* renderer = GetGraphics()) renderer->ClearSpriteCache();
    CloseScriptState();
    game_ = std::move(replacement.project);
    gamePath_ = replacement.gameFile;
    OpenScriptState(*game_);
    if (replacement.runStartAction) {
      // The new game is set up behind its loading screen, as a game that
      // starts is. Its project was read before the switch: the screen stands
      // once, as for the one progress report of a packed game's load, and
      // its music plays until the set-up is done.
      const TPoint size = newGameObject.GetPoint(GameWindowResolution);
      SetGameSize(size.x, size.y);
      ShowLoadingScreen();
      PresentLoadingScreen();
      EndLoadingScreen();
    }
    // Init fails only for what WhyNotStartable checked before the answer.
    if (!SetUpLoadedGame(replacement.language, replacement.runStartAction)) return;
    RegisterGameHandler();
    if (replacement.runStartAction) {
      ShowCurrentScene();
      RunStartAction();
    }
    setUp = true;
  });
  return setUp;
}

void THGameControl::RunPendingRequests() {
  if (busy_ > 0) return;
  if (pendingReplace_) {
    const std::unique_ptr<TReplacement> replacement = std::move(pendingReplace_);
    try {
      SwitchToReplacement(*replacement);
    } catch (const std::bad_alloc& failure) {
      SayReplacementRefused(replacement->gameFile, failure.what());
    }
  }
  if (pendingSavegame_) {
    const TSavegameRequest request = std::move(*pendingSavegame_);
    pendingSavegame_.reset();
    LoadSavegameStateNow(request.file, request.storedGameFile, *request.state);
  }
}

std::unique_ptr<TGameControl> CreateGameControl() { return std::make_unique<THGameControl>(); }
