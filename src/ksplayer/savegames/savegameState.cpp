// Writing and reading the game state entry of savegame containers.
#include "ksplayer/savegames/savegameState.h"

#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/kpffile.h"
#include "baselib/log.h"
#include "baselib/logErrorHold.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/kbinSavegame.h"
#include "datastruct/savegameLinks.h"
#include "datastruct/streamName.h"
#include "datastruct/xmlDocument.h"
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
  TSavegameStateRead state;
  return state.Read(project, file) && state.LoadInto(project);
}

TSavegameStateRead::TSavegameStateRead() = default;
TSavegameStateRead::~TSavegameStateRead() = default;

bool TSavegameStateRead::Read(TKestrovaneGame& project, const std::filesystem::path& file) {
  file_ = file;
  gameFile_.clear();
  title_.clear();
  binary_.reset();
  xml_.reset();
  // Every layer of the read says why it stopped; the file is named once,
  // with the reason.
  TLogErrorHold hold;
  if (ReadState(project)) return true;
  binary_.reset();
  xml_.reset();
  LOG_ERR("The game state of the savegame '%s' cannot be loaded. %s", file.c_str(), hold.TakeReason().c_str());
  return false;
}

bool TSavegameStateRead::ReadState(TKestrovaneGame& project) {
  if (!TComposedFileManager::OpenSavegameContainer(file_, TContainerPasswords::Savegame())) return false;
  TKpfFile reader;
  if (!TComposedFileManager::OpenFileOrEntry(reader, kSavegameStateEntry)) {
    LOG_ERR("The savegame holds no game state.");
    return false;
  }
  reader.DetectBinary();
  reader.SetSavegame(true);
  source_ = StreamName(reader, kSavegameStateEntry);
  if (reader.IsBinary()) {
    binary_ = std::make_unique<kbin::TCheckedSavegame>();
    if (!binary_->Read(project, reader, source_)) return false;
    gameFile_ = BareGameFileName(binary_->GetGameText(GameComposedFile));
    title_ = binary_->GetGameText(GameSaveGameName);
    return true;
  }
  xml_ = std::make_unique<TXMLDocument>();
  if (!xml_->Read(reader, TContainerPasswords::Savegame(), source_, true)) return false;
  reader.Close();
  // An XML state has no checking walk of its own: its walk into a project
  // of its own is the check, and tells the game file and the title. The
  // walk fails on the same elements whatever objects the project holds (a
  // savegame sets no sprite, the one field whose children are checked), so
  // a state that walks into the trial walks into the running game. Its
  // links are judged as a KBIN state's are, the parents they build with
  // those of the running game once the trial is back at the current
  // schemas.
  TKestrovaneGame trial;
  TSavegameLinkCheck links(project);
  if (!trial.LoadSavegame(*xml_, source_, &links)) return false;
  uint32_t line = 0;
  if (const std::string problem = links.JudgeParents(line); !problem.empty()) {
    LOG_ERR("Error reading project file. %s. [%s, line %u]", problem.c_str(), source_.c_str(), line);
    return false;
  }
  const TObjectHandle game = trial.GetGameObject();
  gameFile_ = BareGameFileName(game.GetPath(GameComposedFile).string());
  title_ = game.GetString(GameSaveGameName);
  return true;
}

bool TSavegameStateRead::LoadInto(TKestrovaneGame& project) const {
  TLogErrorHold hold;
  bool loaded = false;
  if (binary_)
    loaded = project.LoadSavegame(*binary_);
  else if (xml_)
    loaded = project.LoadSavegame(*xml_, source_);
  else
    LOG_ERR("No game state was read.");
  if (!loaded)
    LOG_ERR("The game state of the savegame '%s' cannot be loaded. %s", file_.c_str(), hold.TakeReason().c_str());
  return loaded;
}
