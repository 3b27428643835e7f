// Savegames of the running game: the state of what runs (pauses of the
// actions, frames of the animations, the elapsed times of the texts' parts)
// is written into the project, then the project's savegame state into the
// slot's file. Numbered slots are the bookmarks that action parts name; the
// menu's slot (-1) is the selected savegame of the shown menu scene (a new
// one after the last when a save finds the selection past the end of the
// list), -2 the one under the mouse. The start-up option "-s N" names menu
// savegame N instead, which StartGame loads.
#include <string>

#include "baselib/log.h"
#include "baselib/logText.h"
#include "ksplayer/control/gameControlEvth.h"
#include "ksplayer/control/memoryRunningOut.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/savegames/savegameManaged.h"
#include "ksplayer/savegames/savegameState.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

namespace {

constexpr int kMenuSlot = -1;
constexpr int kSlotUnderMouse = -2;
constexpr int kAnySavegame = -3;

}  // namespace

TMSavegame* THGameControl::SavegameOfSlot(int slot, bool create, std::unique_ptr<TMSavegame>& made) {
  if (slot >= 0) {
    made = std::make_unique<TMSavegame>(true, slot, 0, 0);
    return made.get();
  }
  // The menu's own slot object: it has the thumbnail size of the menu's
  // savegame areas and shows what is saved into it.
  if (slot == kMenuSlot && scene_) return dynamic_cast<TMSavegame*>(scene_->GetSelectedSavegame(create));
  return nullptr;
}

bool THGameControl::ListSavegameNumbers(std::vector<int>& numbers) { return ::ListSavegameNumbers(numbers); }

std::unique_ptr<TSavegameSlot> THGameControl::CreateSavegameSlot(int number, int width, int height) {
  return std::make_unique<TMSavegame>(false, number, width, height);
}

bool THGameControl::SavegameExists(int code) {
  if (code == kAnySavegame) return HasAnySavegame();
  if (code == kSlotUnderMouse) {
    auto* under = scene_ ? dynamic_cast<TMSavegame*>(scene_->FindSavegameAt(lastMousePosition_)) : nullptr;
    return under && under->Exists();
  }
  std::unique_ptr<TMSavegame> made;
  const TMSavegame* savegame = SavegameOfSlot(code, false, made);
  return savegame && savegame->Exists();
}

bool THGameControl::SaveSavegameSlot(int slot) {
  if (!game_) return false;
  std::unique_ptr<TMSavegame> made;
  TMSavegame* savegame = SavegameOfSlot(slot, true, made);
  if (!savegame) {
    LOG_ERR("The game is not saved: there is no savegame slot %d", slot);
    return false;
  }
  TObjectHandle gameObject = game_->GetGameObject();
  const TObjectHandle shownScene = gameObject.GetLink(xmlname::GameCurrentScene);
  PrepareSave();
  const bool saved = WriteSavegame(*game_, *savegame);
  game_->ClearTable(eScriptVariables);
  // PrepareSave stored the playable scene behind a menu, and its dialog.
  gameObject.AddLink(xmlname::GameCurrentScene, shownScene, false);
  if (GetDialog().IsEmpty()) gameObject.ClearLink(xmlname::GameDialog, false);
  // The menu shows what was just saved: a new slot comes onto the page and
  // the saved one reads its title and thumbnail again.
  if (saved && slot == kMenuSlot && scene_) {
    savegame->SetActive(false);
    scene_->ActivateSavegamePage();
  }
  return saved;
}

bool THGameControl::LoadSavegameSlot(int slot) {
  // A refusal names the savegame by its file, as every line of a load does:
  // the file found, which outlives a menu's slot object that a switch to
  // another game file lets go, or, where memory ran out before it was
  // found, the slot's file found again.
  std::filesystem::path file;
  const auto fileOfSlot = [&] {
    std::unique_ptr<TMSavegame> made;
    const TMSavegame* savegame = SavegameOfSlot(slot, false, made);
    return savegame ? savegame->GetFileName() : std::filesystem::path();
  };
  return LoadRefusedWhereMemoryRunsOut(
      [&] { return "'" + LoggableText((file.empty() ? fileOfSlot() : file).string()) + "'"; },
      [&] {
        std::unique_ptr<TMSavegame> made;
        TMSavegame* savegame = SavegameOfSlot(slot, false, made);
        if (!savegame) return false;
        file = savegame->GetFileName();
        return LoadSavegame(*savegame);
      });
}

bool THGameControl::LoadSavegame(TMSavegame& savegame) {
  // Copies: a menu's slot object goes with its scene when the load switches
  // to another game file.
  const std::filesystem::path file = savegame.GetFileName();
  // The game file comes from the one read of the state, which the load
  // then takes: a damaged state is said once and the load ends here,
  // before anything changes.
  std::unique_ptr<TSavegameStateRead> state = ReadSavegameFile(file);
  if (!state) return false;
  const std::string gameFile = state->GetGameFile();
  return LoadSavegameState(file, gameFile, std::move(state));
}

bool THGameControl::DeleteSavegame(int slot) {
  std::unique_ptr<TMSavegame> made;
  TMSavegame* savegame = SavegameOfSlot(slot, false, made);
  if (!savegame || !savegame->Delete()) return false;
  // The menu's list no longer shows the deleted savegame.
  if (slot == kMenuSlot && scene_) scene_->RemoveSelectedSavegame();
  return true;
}
