// The game control's life, its engines and its reactions to the game
// object's fields.
#include "ksplayer/control/gameControlEvth.h"

#include "baselib/composedfileManager.h"
#include "kscommon/fontManager.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterEvth.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/control/cursorControl.h"
#include "ksplayer/interfaces/dialogArea.h"
#include "ksplayer/interfaces/interfaceEvth.h"
#include "ksplayer/main/staticSetup.h"
#include "ksplayer/savegames/savegameState.h"
#include "ksplayer/scenes/actionTextDrawing.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scenes/sceneActionarea.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "ksplayer/scripting/scriptSavegameState.h"
#include "ksplayer/texts/textEvth.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/text.h"
#include "mmedialib/movie.h"
#include "mmedialib/soundFFMPEG.h"
#include "mmedialib/steamSdk.h"
#include "modellib/modelCache.h"

namespace {

using namespace xmlname;

// GameScrollSpeed is in pixels per second; the scrolling counts in ms.
constexpr float kMsPerSecond = 1000.0f;

}  // namespace

THGameControl::THGameControl(std::unique_ptr<TSoundInterface> soundEngine)
    : game_(std::make_unique<TKestrovaneGame>()),
      soundEngine_(soundEngine ? std::move(soundEngine) : std::make_unique<TSoundFFMPEG>()),
      fontManager_(std::make_unique<TFontManager>()),
      cursorControl_(std::make_unique<TCursorControl>()),
      steam_(std::make_unique<TSteamSDK>()),
      movie_(std::make_unique<TMovie>()),
      interaction_(std::make_unique<TInteractionState>()),
      scene_(std::make_unique<THScene>()),
      dialogArea_(std::make_unique<TDialogArea>()),
      previousControl_(GetGameControl()) {
  SetGameControl(this);
}

THGameControl::~THGameControl() {
  if (handlerRegistered_ && game_) game_->GetGameObject().RemoveEventHandler(this);
  handlerRegistered_ = false;
  if (moviePlaying_) movie_->Stop();
  DeleteLoadingControl();
  TearDownRunningGame();
  TComposedFileManager::CloseSideContainers();
  if (GetGameControl() == this) SetGameControl(previousControl_);
}

void THGameControl::TearDownRunningGame() {
  // Script handlers name functions of the game's own scripts, and go first:
  // what goes of the game (a line let go, an animation stopped) would call
  // them, and an action they start would outlive the game's project.
  mainLoopHandlers_.Assign({});
  SetMouseEventHandlers({});
  ForgetObjectScriptHandlers();
  // The animations go first, while the models they show still have their
  // OpenGL context; then the models, then the actions that started them.
  // The characters end theirs out here: told inside an animation's
  // destructor that it went, a talking or walking one starts its standing
  // animation, which takes memory that may have run out.
  for (const auto& character : characters_) character->EndCharacterAnimation(false);
  TGAnimation::DeleteAllRunningAnimations();
  TModelCache::Destroy();
  TGAction::DeleteAllRunningActions();
  ClearTexts();
  // The dialog is an object of the project that goes; its pictures go
  // while the renderer is still there.
  dialogArea_ = std::make_unique<TDialogArea>();
  keyActions_.clear();
  cursorControl_->Clear();
  interfacesUnderMouse_.clear();
  interfaces_.clear();
  sceneToShow_.Reset();
  // Nothing under the mouse may point at the scene's objects when they go.
  SetScenePaintControl(nullptr);
  interaction_ = std::make_unique<TInteractionState>();
  scene_.reset();
  // After the scene, which lists them; they leave their animations.
  currentCharacter_ = nullptr;
  characters_.clear();
  DeleteSceneActionAreas();
  // The master control outlives the game: its quake would shake the next.
  StopQuake();
}

void THGameControl::ApplyPlayerWideSettings() {
  const TObjectHandle gameObject = game_->GetGameObject();
  SetScrollSpeed(static_cast<float>(gameObject.GetInt(GameScrollSpeed)) / kMsPerSecond);
  const TObjectHandle speechLanguage = gameObject.GetLink(GameSpeechLanguage);
  if (speechLanguage.IsEmpty())
    ClearSpeechLanguage();
  else
    SetSpeechLanguage(speechLanguage);
  ShellState().holdTime = gameObject.GetInt(GameHoldTime);
}

TKestrovane* THGameControl::GetGameData() { return game_.get(); }

std::unique_ptr<TKestrovane> THGameControl::ReleaseGameData() {
  if (handlerRegistered_ && game_) game_->GetGameObject().RemoveEventHandler(this);
  handlerRegistered_ = false;
  return std::move(game_);
}

void THGameControl::RegisterGameHandler() {
  if (!game_ || handlerRegistered_) return;
  TObjectHandle gameObject = game_->GetGameObject();
  if (gameObject.IsNull()) return;
  gameObject.AddEventHandler(this, kEventFieldChanged);
  handlerRegistered_ = true;
}

void THGameControl::SetItemCursor(const TObjectHandle& item) { cursorControl_->SetItemCursor(item); }

void THGameControl::DropItemCursor() { cursorControl_->DropItemCursor(interaction_->IsCurrentObjectUsable()); }

void THGameControl::SetCursor(int id, bool active) { cursorControl_->SetCursor(active, id, active); }

void THGameControl::ChangeCursor(int id, bool isCursor) { cursorControl_->ChangeCursor(id, isCursor); }

void THGameControl::SetCursorVisible(bool visible) { cursorControl_->SetVisible(visible); }

bool THGameControl::IsCursorVisible() { return cursorControl_->IsVisible(); }

void THGameControl::PaintCursor(bool withActionText) {
  if (!cursorControl_->IsVisible()) return;
  cursorControl_->Paint();
  if (!withActionText || !game_ || game_->GetGameObject().GetInt(GameDrawActionText) == 0) return;
  int width = 0, height = 0;
  GetGameSize(width, height);
  DrawActionText(*fontManager_, *interaction_, cursorControl_->GetTextPosition(), {width, height});
}

void THGameControl::OnEvent(int key, int fieldId, TKestrovaneObject* linked) {
  if (key != kEventFieldChanged || !game_) return;
  TObjectHandle gameObject = game_->GetGameObject();
  switch (fieldId) {
    case GameScrollSpeed: SetScrollSpeed(static_cast<float>(gameObject.GetInt(GameScrollSpeed)) / kMsPerSecond); break;
    case GameStandardLanguage: SetTextLanguage(gameObject.GetLink(GameStandardLanguage)); break;
    case GameSpeechLanguage: SetSpeechLanguage(gameObject.GetLink(GameSpeechLanguage)); break;
    case GameHoldTime: ShellState().holdTime = gameObject.GetInt(GameHoldTime); break;
    case GameCurrentScene:
      if (scene_) scene_->EnterScene(gameObject.GetLink(GameCurrentScene), true);
      break;
    case GameScrollPosition:
      if (scene_) {
        const TPoint position = gameObject.GetPoint(GameScrollPosition);
        scene_->SetScrollX(static_cast<float>(position.x));
        scene_->SetScrollY(static_cast<float>(position.y));
      }
      break;
    case GameScrollToPoint:
      // The frame update scrolls there from now on.
      gameObject.SetBool(GameScrollTo, true, kWriteOnChange);
      if (scene_) scene_->SetEdgeScrollEnabled(false);
      break;
    case GameCurrentText:
    case GameHideCursor:
      // A scene change shows the cursor again when it is done.
      if (scene_ && scene_->IsFading()) break;
      cursorControl_->SetVisible(gameObject.GetLink(GameCurrentText).IsEmpty() && !gameObject.GetBool(GameHideCursor));
      break;
    case GameCurrentCharacter: ChangeCharacter(gameObject.GetLink(GameCurrentCharacter), true, {}); break;
    case GameScrollCharacter: FollowScrollCharacter(gameObject.GetLink(GameScrollCharacter)); break;
    case GameSavedObject: interaction_->LoadSavedObject(); break;
    case GameHideInterfaces: LayoutInterfaces(false, nullptr); break;
    case GameActiveCommand: {
      TObjectHandle command = gameObject.GetLink(GameActiveCommand);
      if (command.IsEmpty()) break;
      command.GetParent().AddLink(InterfaceActiveCommand, command, true);
      cursorControl_->ChangeCursor(command.GetObjectId().GetObjectId(), false);
      // A dragged item stays on the cursor under a command that drags.
      if (!(gameObject.GetBool(GameUsedItemPicked) && command.GetBool(ButtonDraggable))) interaction_->DropUsedItem();
      break;
    }
    case GameUsedItem:
    case GameUsedItemPicked:
      interaction_->SetUsedItem(gameObject.GetLink(GameUsedItem), gameObject.GetBool(GameUsedItemPicked));
      break;
    case GameQuake:
    case GameQuakeForce:
    case GameQuakeSpeed:
      if (gameObject.GetBool(GameQuake))
        StartQuake(gameObject.GetInt(GameQuakeForce), gameObject.GetInt(GameQuakeSpeed));
      else
        StopQuake();
      break;
    default: break;
  }
}
