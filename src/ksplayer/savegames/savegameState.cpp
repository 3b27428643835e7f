// Writing and reading the game state entry of savegame containers.
#include "ksplayer/savegames/savegameState.h"

#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/kpffile.h"
#include "baselib/log.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/streamName.h"
#include "ksplayer/savegames/savegameGameFile.h"
#include "ksplayer/savegames/savegameManaged.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"

using namespace xmlname;

const char* const kSavegameStateEntry = "kst_savedata.xml#g#-01#00000#";

std::string MakeSavegameStateName(int slot) { return "kst_savedata" + std::to_string(slot) + ".xml"; }

std::string MakeSavegameThumbnailName(int slot) { return "kst_savepic" + std::to_string(slot) + ".webp"; }

std::string MakeSavegameThumbnailEntry(int slot) { return MakeSavegameThumbnailName(slot) + "#g#-01#00001#"; }

bool WriteSavegame(TKestrovane& project, TMSavegame& savegame) {
  TXMLStringWriter writer;
  writer.SetFileName(MakeSavegameStateName(savegame.GetSlot()));
  if (!project.SaveToWriter(writer)) {
    LOG_ERR("SaveGame: the game state for '%s' could not be built.", savegame.GetFileName().c_str());
    return false;
  }
  return savegame.SaveGame(writer);
}

bool ReadSavegameState(TKestrovaneGame& project, const std::filesystem::path& file) {
  if (!TComposedFileManager::OpenSavegameContainer(file, TContainerPasswords::Savegame())) {
    LOG_ERR("The savegame '%s' cannot be opened.", file.c_str());
    return false;
  }
  if (!project.LoadSavegame(kSavegameStateEntry, TContainerPasswords::Savegame())) {
    LOG_ERR("The game state of the savegame '%s' cannot be loaded.", file.c_str());
    return false;
  }
  return true;
}

bool TSavegameStateRead::Read(TKestrovaneGame& project, const std::filesystem::path& file) {
  file_ = file;
  gameFile_.clear();
  TKpfFile reader;
  bool read = TComposedFileManager::OpenFileOrEntry(reader, kSavegameStateEntry);
  if (!read) LOG_ERR("Failed to open kpf file %s", kSavegameStateEntry);
  reader.DetectBinary();
  binary_ = read && reader.IsBinary();
  if (binary_) {
    read = state_.Read(project, reader, StreamName(reader, kSavegameStateEntry));
    gameFile_ = BareGameFileName(state_.GetGameText(GameComposedFile));
  } else if (read) {
    reader.Close();
    TKestrovaneGame state;
    read = state.LoadSavegame(kSavegameStateEntry, TContainerPasswords::Savegame());
    gameFile_ = BareGameFileName(state.GetGameObject().GetPath(GameComposedFile).string());
  }
  if (!read) LOG_ERR("The game state of the savegame '%s' cannot be loaded.", file.c_str());
  return read;
}

bool TSavegameStateRead::LoadInto(TKestrovaneGame& project) const {
  const bool loaded = binary_ ? project.LoadSavegame(state_)
                              : TComposedFileManager::OpenSavegameContainer(file_, TContainerPasswords::Savegame()) &&
                                    project.LoadSavegame(kSavegameStateEntry, TContainerPasswords::Savegame());
  if (!loaded) LOG_ERR("The game state of the savegame '%s' cannot be loaded.", file_.c_str());
  return loaded;
}
