// One frame of the running game, in its fixed order, and the script
// functions called at its end.
#include "baselib/log.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/preload_queue.h"
#include "graphicslib/sprite_cache.h"
#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/scriptServices.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/control/cursorControl.h"
#include "ksplayer/control/gameControlEvth.h"
#include "ksplayer/interfaces/dialogArea.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "mmedialib/soundInterface.h"

void THGameControl::Update() {
  // Requests made inside the last frame find nothing of theirs running now.
  RunPendingRequests();
  TBusy busy(*this);

  UpdateScrolling();
  UpdateWalkingSounds();
  StepCharacters(true);
  TGAnimation::UpdateRunningAnimations();
  StepCharacters(false);

  // The cursor's look: active over a dialog's line while a dialog runs,
  // else over something usable.
  if (IsDialogRunning() ? dialogArea_->HasHoveredLine() : interaction_->IsCurrentObjectUsable())
    cursorControl_->ShowActiveCursor();
  else
    cursorControl_->ShowInactiveCursor();

  // The texts time out before the actions waiting for them look.
  UpdateCurrentText();
  TGAction::ExecuteRunningActions();
  // Actions that ended during a scene change's fade are still its own.
  if (!scene_ || !scene_->IsFading()) TGAction::RemoveFinishedActions();

  UpdateEdgeScrolling();
  if (scene_) {
    scene_->SortObjectsByDrawOrder();
    scene_->UpdateSnoopFade();
  }

  if (TSoundInterface* sound = GetSoundEngine()) {
    sound->RemoveFinishedSounds();
    sound->UpdateFade(false);
  }
  if (TGraphicsInterface* renderer = GetGraphics()) {
    renderer->GetPreloadQueue().UploadFinished();
    const int cached = renderer->GetSpriteCacheCount();
    if (cached != spriteCacheCount_) {
      spriteCacheCount_ = cached;
      renderer->GetSpriteCache().UpdateCache();
    }
  }

  // The handlers of this frame are those registered when it began and not
  // removed since: one that registers another starts it next frame.
  const std::vector<TArgValue> none;
  mainLoopHandlers_.RunPass([&none](const std::string& handler) {
    std::vector<TArgValue> results;
    LuaExecuteFunction(handler, none, results);
  });
}

void THGameControl::AddMainLoopHandler(const std::string& functionName) {
  if (mainLoopHandlers_.Add(functionName) == TMainLoopHandlerList::TAdded::eFull)
    LOG_WARN("The mainLoop handler '%s' is not registered: a game registers at most %zu.", functionName.c_str(),
             kHandlerListLimit);
}

void THGameControl::RemoveMainLoopHandler(const std::string& functionName) { mainLoopHandlers_.Remove(functionName); }
