// The game control the player runs until the full game control exists: it
// opens the game file and its side containers, loads the project (the
// pre-load for the start-up settings, then the full load behind the loading
// screen) and shows the game's first scene with its objects and their
// animations. It runs no game: no characters, mouse, running actions beyond
// the scene's entering actions' first steps, interfaces, cursor or savegames.
// It creates the game's fonts and the script state and gives the debug
// console its keys, so an editor project can be inspected.
// The full game control replaces this file and its CreateGameControl.
#include <filesystem>
#include <memory>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/log.h"
#include "baselib/standardpaths.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "ksplayer/control/gameControl.h"
#include "ksplayer/control/gameControlFactory.h"
#include "ksplayer/control/loadingControl.h"
#include "kscommon/fontManager.h"
#include "ksplayer/actionGame.h"
#include "ksplayer/animationGame.h"
#include "ksplayer/interactionState.h"
#include "ksplayer/sceneEvth.h"
#include "ksplayer/debug/console.h"
#include "ksplayer/debug/memoryStatistics.h"

namespace {

using namespace xmlname;

class TStartSceneGameControl : public TGameControl {
 public:
  TStartSceneGameControl() : game_(std::make_unique<TKestrovaneGame>()) {}
  ~TStartSceneGameControl() override {
    // The scene's objects and every running action and animation go while
    // the project they refer to is still there.
    scene_.ClearSceneObjects();
    TGAction::DeleteAllRunningActions();
    TGAnimation::DeleteAllRunningAnimations();
    TComposedFileManager::CloseSideContainers();
  }

  TKestrovane* GetGameData() override { return game_.get(); }
  THScene* GetScene() override { return &scene_; }
  TInteractionState* GetInteraction() override { return &interaction_; }
  void ResetInteraction() override { interaction_.Reset(); }
  TFontManager* GetFontManager() override { return &fonts_; }

  void OnKeyDown(const std::string& text, int keyCode, int modifiers) override {
    HandleConsoleKey(text, keyCode, modifiers);
  }
  void OnKeyUp(const std::string& text, int keyCode, int modifiers) override {
    OnKeyDown(std::string(), keyCode == 0 ? 0 : keyCode + 10000, modifiers);
  }

  // The shown scene's objects move on.
  void Update() override {
    TGAnimation::UpdateRunningAnimations();
    scene_.SortObjectsByDrawOrder();
    scene_.UpdateSnoopFade();
  }
  std::unique_ptr<TKestrovane> ReleaseGameData() override { return std::move(game_); }

  bool PreLoad(std::string& gamePath, std::string& password, bool withLoadingScreen) override {
    std::filesystem::path path = gamePath;
    if (path.empty()) return false;
    if (!path.is_absolute()) {
      path = std::filesystem::path(TStandardPaths().GetDataDir()) / path;
      LOG_MSG("m_gamePath: %s", path.c_str());
    }
    password.clear();
    if (TComposedFileManager::IsContainerGameFile(path)) {
      password = TContainerPasswords::GameData();
      if (!TComposedFileManager::OpenMainContainer(path, password)) return false;
      gamePath = TComposedFileManager::MakeProjectEntryName(
          path, TComposedFileManager::GetMainContainer().GetEntryCount());
    } else {
      gamePath = path.string();
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::filesystem::current_path(path.parent_path(), error);
    if (!game_->LoadGame(gamePath, password, 0, false, nullptr, nullptr)) return false;

    const TObjectHandle settings = game_->GetGameObject();
    if (withLoadingScreen) {
      TObjectList loadings;
      game_->GetTableObjects(eLoadings, &loadings, false);
      TLoadingScreenInfo info;
      if (!loadings.empty()) ReadLoadingScreenInfo(info, loadings.front());
      SetLoadingScreenInfo(info);
    }
    TComposedFileManager::OpenSideContainers(
        TContainerPasswords::GameData(), settings.GetInt(GameGameComposedFiles), settings.GetPath(GameGameComposedFile),
        settings.GetInt(GameSceneComposedFiles), settings.GetPath(GameSceneComposedFile),
        settings.GetInt(GameCharacterComposedFiles), settings.GetPath(GameCharacterComposedFile),
        settings.GetInt(GameInterfaceComposedFiles), settings.GetPath(GameInterfaceComposedFile),
        settings.GetInt(GameMovieComposedFiles), settings.GetPath(GameMovieComposedFile));
    return true;
  }

  bool LoadAndInitGame(const std::string& gamePath, const std::string& password, const std::string& language,
                       bool withLoadingScreen) override {
    const TPoint size = game_->GetGameObject().GetPoint(GameWindowResolution);
    SetGameSize(size.x, size.y);
    if (withLoadingScreen) ShowLoadingScreen();
    BeginMemoryMeasure("Struktur");
    const bool loaded = game_->LoadGame(gamePath, password, 1, false, withLoadingScreen ? this : nullptr, nullptr);
    EndMemoryMeasure();
    if (!loaded) {
      LOG_ERR("Error loading game data from file '%s'", gamePath.c_str());
      return false;
    }
    scene_.InitSize(size.x, size.y);
    SetScenePaintControl(&scene_);
    TObjectList fonts;
    game_->GetTableObjects(eFonts, &fonts, true);
    fonts_.CreateFonts(fonts);
    GetConsole().InitLayout();
    scene_.ShowSceneRegistered(game_->GetGameObject().GetLink(GameFirstScene), false);
    if (withLoadingScreen && GetLoadingControl()) GetLoadingControl()->StopMusic(GetSoundEngine());
    return true;
  }

 private:
  std::unique_ptr<TKestrovaneGame> game_;
  TInteractionState interaction_;
  THScene scene_;
  TFontManager fonts_;
};

}  // namespace

std::unique_ptr<TGameControl> CreateGameControl() { return std::make_unique<TStartSceneGameControl>(); }
