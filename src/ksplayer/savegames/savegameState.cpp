// Writing and reading the game state entry of savegame containers.
#include "ksplayer/savegames/savegameState.h"

#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/kpffile.h"
#include "baselib/log.h"
#include "baselib/logErrorHold.h"
#include "baselib/logText.h"
#include "baselib/outOfMemory.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/checkedSavegameState.h"
#include "ksplayer/savegames/savegameGameFile.h"
#include "ksplayer/savegames/savegameManaged.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"

using namespace xmlname;

// ReadState opens the state under this one name in whatever container OpenSavegameContainer made
// current, and the checked read is given the same name.
const char* const kSavegameStateEntry = "kst_savedata.xml#g#-01#00000#";

// std::to_string adds no leading zero, so slot 5 gives "kst_savedata5.xml" and slot 12 gives
// "kst_savedata12.xml".
std::string MakeSavegameStateName(int slot) { return "kst_savedata" + std::to_string(slot) + ".xml"; }

std::string MakeSavegameThumbnailName(int slot) { return "kst_savepic" + std::to_string(slot) + ".webp"; }

// The entry name is the thumbnail name with the fixed suffix appended, so slot 12 gives
// "kst_savepic12.webp" followed by that suffix.
std::string MakeSavegameThumbnailEntry(int slot) { return MakeSavegameThumbnailName(slot) + "#g#-01#00001#"; }

// The whole state is built in memory under the slot-numbered name before TMSavegame::SaveGame is
// called, so a state that cannot be built never reaches the savegame's file.
bool WriteSavegame(TKestrovane& project, TMSavegame& savegame) {
  TXMLStringWriter writer;
  writer.SetFileName(MakeSavegameStateName(savegame.GetSlot()));
  if (!project.SaveToWriter(writer)) {
    LOG_ERR("SaveGame: the game state for '%s' could not be built.", savegame.GetFileName().c_str());
    return false;
  }
  return savegame.SaveGame(writer);
}

// The && stops after a failed read, so nothing is loaded into the project then; each step logs its
// own refusal.
bool ReadSavegameState(TKestrovaneGame& project, const std::filesystem::path& file) {
  TSavegameStateRead state;
  return state.Read(project, file) && state.LoadInto(project);
}

TSavegameStateRead::TSavegameStateRead() = default;
TSavegameStateRead::~TSavegameStateRead() = default;

// The results of an earlier read are cleared first, so a failed read never leaves another file's
// title, game file or state behind.
bool TSavegameStateRead::Read(TKestrovaneGame& project, const std::filesystem::path& file) {
  file_ = file;
  gameFile_.clear();
  title_.clear();
  state_.reset();
  // Every layer of the read says why it stopped; the file is named once,
  // with the reason.
  TLogErrorHold hold;
  if (RefuseLoadOutOfMemory(file_, [&] { return ReadState(project); })) return true;
  // A state that was partly made before the failure is dropped, so Judge and LoadInto report that
  // no state was read instead of using it.
  state_.reset();
  SayRefused(hold.TakeReason());
  return false;
}

bool TSavegameStateRead::ReadState(TKestrovaneGame& project) {
  // The container must be opened first, because OpenFileOrEntry looks up the entry name inside the
  // container that is open now.
  if (!TComposedFileManager::OpenSavegameContainer(file_, TContainerPasswords::Savegame())) return false;
  TKpfFile reader;
  if (!TComposedFileManager::OpenFileOrEntry(reader, kSavegameStateEntry)) {
    LOG_ERR("The savegame holds no game state.");
    return false;
  }
  state_ = std::make_unique<TCheckedSavegameState>();
  if (!state_->Read(project, reader, TContainerPasswords::Savegame(), kSavegameStateEntry))
    return false;
  // The game file and title are taken only after the checked read succeeded; on failure they stay
  // empty from the clearing in Read.
  gameFile_ = BareGameFileName(state_->GetGameText(GameComposedFile));
  title_ = state_->GetGameText(GameSaveGameName);
  return true;
}

bool TSavegameStateRead::Judge(TKestrovaneGame& project) const {
  TLogErrorHold hold;
  // With no state, this logged error is the reason that SayRefused reports. A state must pass both
  // the link judgement and the memory check.
  if (!state_) LOG_ERR("No game state was read.");
  if (state_ && state_->Judge(project) && state_->MemoryForLoadIsFree()) return true;
  SayRefused(hold.TakeReason());
  return false;
}

bool TSavegameStateRead::LoadInto(TKestrovaneGame& project) const {
  TLogErrorHold hold;
  if (!state_) LOG_ERR("No game state was read.");
  // The load also runs through RefuseLoadOutOfMemory with the file's name, just like the read.
  if (state_ && RefuseLoadOutOfMemory(file_, [&] { return project.LoadSavegame(*state_); }))
    return true;
  SayRefused(hold.TakeReason());
  return false;
}

void TSavegameStateRead::SayRefused(const std::string& reason) const {
  LOG_ERR("The game state of the savegame '%s' cannot be loaded. %s", LoggableText(file_.string()).c_str(),
          reason.c_str());
}
