// Savegames of the running game: the state of what runs (pauses of the
// actions, frames of the animations, the elapsed times of the texts' parts)
// is written into the project, then the project's savegame state into the
// slot's file. Numbered slots are the bookmarks that action parts name; the
// menu's slot (-1) is the selected savegame of the shown menu scene. The
// start-up option "-s N" names menu savegame N instead and loads it through
// LoadSavegame.
#include "baselib/log.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "ksplayer/control/gameControlEvth.h"
#include "ksplayer/savegameDirectory.h"
#include "ksplayer/savegameManaged.h"
#include "ksplayer/savegameState.h"
#include "ksplayer/sceneEvth.h"

namespace {

constexpr int kMenuSlot = -1;
constexpr int kAnySavegame = -3;

}  // namespace

std::unique_ptr<TMSavegame> THGameControl::SavegameOfSlot(int slot) {
  if (slot >= 0) return std::make_unique<TMSavegame>(true, slot, 0, 0);
  if (slot == kMenuSlot && scene_)
    if (TSavegameSlot* selected = scene_->GetSelectedSavegame(false))
      return std::make_unique<TMSavegame>(false, selected->GetSlot(), 0, 0);
  return nullptr;
}

bool THGameControl::SavegameExists(int code) {
  if (code == kAnySavegame) return HasAnySavegame();
  const std::unique_ptr<TMSavegame> savegame = SavegameOfSlot(code);
  return savegame && savegame->Exists();
}

bool THGameControl::SaveSavegameSlot(int slot) {
  if (!game_) return false;
  const std::unique_ptr<TMSavegame> savegame = SavegameOfSlot(slot);
  if (!savegame) {
    LOG_ERR("The game is not saved: there is no savegame slot %d", slot);
    return false;
  }
  TObjectHandle gameObject = game_->GetGameObject();
  const TObjectHandle shownScene = gameObject.GetLink(xmlname::GameCurrentScene);
  PrepareSave();
  const bool saved = WriteSavegame(*game_, *savegame);
  game_->ClearTable(eScriptVariables);
  // PrepareSave stored the playable scene behind a menu.
  gameObject.AddLink(xmlname::GameCurrentScene, shownScene, false);
  return saved;
}

bool THGameControl::LoadSavegameSlot(int slot) {
  const std::unique_ptr<TMSavegame> savegame = SavegameOfSlot(slot);
  return savegame && LoadSavegame(*savegame);
}

bool THGameControl::LoadSavegame(TMSavegame& savegame) {
  savegame.ReadInfo();
  return LoadSavegameFile(savegame.GetFileName(), savegame.GetGameFileName());
}

bool THGameControl::DeleteSavegame(int slot) {
  const std::unique_ptr<TMSavegame> savegame = SavegameOfSlot(slot);
  return savegame && savegame->Delete();
}
