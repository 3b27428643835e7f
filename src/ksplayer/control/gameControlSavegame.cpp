// The game control around a savegame: what the running game writes into
// its project before the state is saved, and the rebuild of the run-time
// objects from a state just loaded, and the load of a savegame file (its
// container and game state; its slot files are the savegame files' own).
#include "ksplayer/control/gameControlEvth.h"

#include <new>
#include <string>

#include "baselib/log.h"
#include "baselib/logErrorHold.h"
#include "baselib/logText.h"
#include "baselib/standardpaths.h"
#include "baselib/stopwatch.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/control/memoryRunningOut.h"
#include "ksplayer/interfaces/dialogArea.h"
#include "ksplayer/interfaces/interfaceEvth.h"
#include "ksplayer/menuPause.h"
#include "ksplayer/savegames/savegameGameFile.h"
#include "ksplayer/savegames/savegameState.h"
#include "ksplayer/savegames/savegameTitle.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/scripting/scriptSavegameState.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"

using namespace xmlname;

namespace {

// Marks a savegame's load as running while it lives, whichever way the
// load ends.
class TLoadingSavegame {
 public:
  explicit TLoadingSavegame(bool& loading) : loading_(loading) { loading_ = true; }
  ~TLoadingSavegame() { loading_ = false; }
  TLoadingSavegame(const TLoadingSavegame&) = delete;
  TLoadingSavegame& operator=(const TLoadingSavegame&) = delete;

 private:
  bool& loading_;
};

// The reason of a load refused where memory ran out before its state was
// taken, naming the savegame; empty where wording it found no memory either.
std::string WordMemoryRefusal(const std::filesystem::path& savegame, const std::bad_alloc& failure) noexcept {
  try {
    return "The savegame '" + LoggableText(savegame.string()) + "' is not loaded: memory ran out (" + failure.what() +
           ").";
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace

void THGameControl::PrepareSave() {
  if (!game_) return;
  TObjectHandle gameObject = game_->GetGameObject();
  // Whatever a script or a loaded state left there, the savegame names the
  // file in play, which its load then finds to be the running game.
  HoldGameFileName();
  // The title a menu shows under the savegame: where the hero stands, when.
  if (currentCharacter_)
    gameObject.SetString(GameSaveGameName, MakeSavegameName(currentCharacter_->GetHandle().GetLink(CharacterScene)),
                         kWriteNotifyOnChange);
  // A menu shown over the game saves the playable scene behind it.
  if (scene_) {
    TObjectHandle scene;
    TPoint scroll;
    scene_->GetSaveSceneAndScroll(scene, scroll);
    if (!scene.IsEmpty()) gameObject.AddLink(GameCurrentScene, scene, false);
    gameObject.SetPoint(GameScrollPosition, scroll, kWriteOnChange);
  }
  // A menu hides the running dialog until it closes; the game saved is the
  // one behind the menu, its dialog running, so a load where no menu shows
  // brings the dialog back.
  TObjectHandle dialog = GetDialog();
  if (dialog.IsEmpty() && scene_ && scene_->IsInMenu()) dialog = gameObject.GetLink(GameHiddenDialog);
  if (dialog.IsEmpty())
    gameObject.ClearLink(GameDialog, false);
  else
    gameObject.AddLink(GameDialog, dialog, false);
  StoreTextTimes();
  TGAction::PrepareRunningActionsForSave();
  TGAnimation::PrepareRunningAnimationsForSave();
  for (TGCharacter* character : GetCharacters()) character->SaveState();
  SaveScriptState(*this, *game_);
}

void THGameControl::RestoreGameState(const std::filesystem::path& savegame) {
  if (!game_) return;
  TObjectHandle gameObject = game_->GetGameObject();
  // The loaded pauses and frames count from now; a menu's pause before the
  // load does not shift them.
  MenuPauseStopwatch().Restart();
  // The state's own, whatever the game set after the save: the lines made
  // again below speak in its speech language.
  ApplyPlayerWideSettings();
  // Setting the language again runs its reaction (the texts' language)
  // before anything is built from texts: the dialog's lines and the action
  // made again are the state's, whatever language the run was in.
  const TObjectHandle language = gameObject.GetLink(GameStandardLanguage);
  gameObject.ClearLink(GameStandardLanguage, false);
  gameObject.AddLink(GameStandardLanguage, language, true);
  if (TGCharacter* current = FindCharacter(gameObject.GetLink(GameCurrentCharacter))) currentCharacter_ = current;
  RestoreDialog();
  const TObjectHandle sceneToShow = gameObject.GetLink(GameCurrentScene);
  for (const auto& interface : interfaces_) interface->DeleteItems();
  if (scene_) scene_->DeleteReplacedObjects();
  // Savegames hold no actions: the dialog's is made again from its line.
  dialogArea_->RestoreDialogAction(*game_);
  TGAction::LoadActions();
  TGAnimation::LoadAnimations();
  for (TGCharacter* character : GetCharacters()) character->RestoreState();
  // The items first (the current character's), then what the interfaces
  // showed of them.
  UpdateInterfaces();
  for (const auto& interface : interfaces_) interface->Restore();
  if (interaction_) interaction_->LoadSavedObject();
  RestoreScriptState(*this, *game_, savegame);

  if (scene_ && !sceneToShow.IsEmpty()) {
    scene_->SetScrollPosition(gameObject.GetPoint(GameScrollPosition));
    scene_->EnterScene(sceneToShow, false);
    scene_->SetEdgeScrollEnabled(sceneToShow.GetBool(SceneScrollOnEdges) && !gameObject.GetBool(GameScrollTo));
  }
  // The view follows the saved scroll character, or the current one.
  if (!FindCharacter(gameObject.GetLink(GameScrollCharacter)) && currentCharacter_)
    gameObject.AddLink(GameScrollCharacter, currentCharacter_->GetHandle(), false);
  // After the scene: an object's text goes onto its drawn object.
  RestoreTexts();
  if (gameObject.GetBool(GameQuake))
    StartQuake(gameObject.GetInt(GameQuakeForce), gameObject.GetInt(GameQuakeSpeed));
  else
    StopQuake();
  if (lastMousePosition_.x >= 0) OnMouseMove(lastMousePosition_);
}

std::unique_ptr<TSavegameStateRead> THGameControl::ReadSavegameFile(const std::filesystem::path& file) {
  auto state = std::make_unique<TSavegameStateRead>();
  if (!game_ || !state->Read(*game_, file)) return nullptr;
  return state;
}

bool THGameControl::LoadSavegameFile(const std::filesystem::path& file, const std::string& storedGameFile) {
  return LoadRefusedWhereMemoryRunsOut([&] { return "'" + LoggableText(file.string()) + "'"; },
                                       [&] {
                                         std::unique_ptr<TSavegameStateRead> state = ReadSavegameFile(file);
                                         return state && LoadSavegameState(file, storedGameFile, std::move(state));
                                       });
}

bool THGameControl::LoadSavegameState(const std::filesystem::path& file, const std::string& storedGameFile,
                                      std::unique_ptr<TSavegameStateRead> state) {
  if (busy_ > 0) {
    pendingSavegame_ = TSavegameRequest{file, storedGameFile, std::move(state)};
    return true;
  }
  return LoadSavegameStateNow(file, storedGameFile, *state) == TSavegameLoadEnd::kLoaded;
}

THGameControl::TSavegameLoadEnd THGameControl::LoadSavegameStateNow(const std::filesystem::path& file,
                                                                    const std::string& storedGameFile,
                                                                    const TSavegameStateRead& state) {
  // The state was read and its form checked before; its links are judged
  // here, against the game it loads into, and the memory its objects take
  // asked for, before anything changes (no shown text let go, no game file
  // switched to): a savegame that does not load leaves the game as it was.
  // A load that waited for its frame is judged as the game is when it runs.
  if (!game_) return TSavegameLoadEnd::kRefused;
  // The texts shown now stay until the load is taken: one refused at any
  // point leaves them running, with their objects.
  TBusy busy(*this);
  bool loaded = false;
  bool switched = false;
  std::string refusedAfterSwitch;
  // Worded while there is memory, for where the game can go neither back
  // nor on.
  std::string cannotRebuild;
  std::string cannotStart;
  {
    TLoadingSavegame loading(loadingSavegame_);
    try {
      cannotRebuild = "The savegame '" + LoggableText(file.string()) +
                      "' was taken, but memory ran out while the game was rebuilt from it.";
      // The one rule by which the savegame's game file is judged: the file
      // in play is the name the running game saves (GameComposedFile).
      std::filesystem::path otherGame;
      std::string message;
      switch (CheckSavegameGameFile(file, storedGameFile, gamePath_, TStandardPaths().GetDataDir(), otherGame, message)) {
        case TSavegameGame::eRunningGame: loaded = state.Judge(*game_); break;
        case TSavegameGame::eOtherGame: {
          cannotStart = "The game file '" + LoggableText(otherGame.filename().string()) +
                        "' cannot start after its savegame '" + LoggableText(file.string()) +
                        "' was refused: memory ran out.";
          std::string why;
          std::unique_ptr<TReplacement> replacement = LoadReplacement(otherGame, false, why);
          if (!replacement)
            SayGameFileRefused(file, otherGame.filename().string(), "cannot be played (" + why + ")");
          switched = replacement && state.Judge(*replacement->project) && SwitchToReplacement(*replacement);
          loaded = switched;
          break;
        }
        case TSavegameGame::eRefused: break;
      }
      if (loaded && switched) {
        // Said once, below, with what follows from it.
        TLogErrorHold hold;
        loaded = state.LoadInto(*game_);
        if (!loaded) refusedAfterSwitch = hold.TakeReason();
      } else if (loaded) {
        loaded = state.LoadInto(*game_);
      }
    } catch (const std::bad_alloc& failure) {
      // Before the state was taken, and before the switch or after it: the
      // load is refused as any other.
      loaded = false;
      refusedAfterSwitch = WordMemoryRefusal(file, failure);
      if (!switched) SayErrorIfMemoryAllows([&] { return refusedAfterSwitch; });
    }
    if (loaded)
      EndFatallyWhereMemoryRunsOut(cannotRebuild, [&] {
        LetGoOfReplacedTexts();
        RestoreGameState(file);
      });
  }
  if (loaded) return TSavegameLoadEnd::kLoaded;
  if (!switched) return TSavegameLoadEnd::kRefused;
  // The game it left is gone, and the one switched to shows no scene yet.
  // The line names the savegame also where its reason found no memory to be
  // worded in.
  SayErrorIfMemoryAllows([&] {
    const std::string refusal = refusedAfterSwitch.empty()
                                    ? "The savegame '" + LoggableText(file.string()) + "' is not loaded."
                                    : refusedAfterSwitch;
    return refusal + " The game file '" + LoggableText(gamePath_.filename().string()) + "' plays from its start.";
  });
  EndFatallyWhereMemoryRunsOut(cannotStart, [&] {
    ShowCurrentScene();
    RunStartAction();
  });
  return TSavegameLoadEnd::kRefusedAfterSwitch;
}
