// Loading a project or savegame into the registry. The stream is opened,
// recognised and decoded before anything in memory changes, so a file that
// cannot be read leaves the loaded project as it was; a savegame's state is
// read once, bounded before each cost is paid, its form checked and its
// links judged against this project before the first of its values is
// read in (checkedSavegameState.h).
#include <cstdint>

#include "baselib/composedfileManager.h"
#include "baselib/kpffile.h"
#include "baselib/log.h"
#include "baselib/membuf.h"
#include "baselib/logErrorHold.h"
#include "baselib/logText.h"
#include "baselib/outOfMemory.h"
#include "baselib/stopwatch.h"
#include "baselib/xmlNames.h"
#include "datastruct/checkedSavegameState.h"
#include "datastruct/gameFileValues.h"
#include "datastruct/kbinStream.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/loadCheckpoint.h"
#include "datastruct/objecthandle.h"
#include "datastruct/savegameLinkFixUps.h"
#include "datastruct/streamName.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "datastruct/xmlProjectReader.h"

template <typename TWalk>
bool TKestrovane::WalkStream(int mode, const std::string& name, TWalk walk) {
  TStopwatch watch;
  BeginUnsortedBackLinks();
  // A walk cut short leaves records behind the sorted prefix, where no
  // search finds them, and parent records no one will set up: the index is
  // whole again and the records go, whatever ends the walk.
  struct TWalkCutShort {
    TKestrovane& project;
    bool cut = true;
    ~TWalkCutShort() {
      if (!cut) return;
      project.parentRecords_.clear();
      project.SortLinks();
      project.ForgetLinkedOrders();
    }
  } cutShort{*this};
  // The readers fill and replace link lists under what is known of their
  // orders.
  ForgetLinkedOrders();
  const bool read = walk();
  ForgetLinkedOrders();
  if (!read) {
    LOG_ERR("Failed to load kpf file %s", name.c_str());
    return false;
  }
  LOG_MSG("Serialization finished. Needed time: %ld ms", static_cast<long>(watch.Elapsed()));
  watch.Restart();
  if (mode != 0) {
    SetupParents();
    LOG_MSG("SetupParents finished. Needed time: %ld ms", static_cast<long>(watch.Elapsed()));
    watch.Restart();
    SortLinks();
    LOG_MSG("SortLinks finished. Needed time: %ld ms", static_cast<long>(watch.Elapsed()));
  }
  cutShort.cut = false;
  return true;
}

bool TKestrovane::Load(const std::filesystem::path& file, const std::string& password, bool savegame, int mode,
                       int* storedVersion, TSignalSlot* receiver, TProgressEventHandler* handler) {
  return RefuseLoadOutOfMemory(
      file, [&] { return LoadStream(file, password, savegame, mode, storedVersion, receiver, handler); },
      [&] {
        // What the load read is let go; a project's objects too, which a
        // load cut short leaves half made. A savegame's state is read, and
        // loaded, inside borders of its own, which let go of what it made:
        // what a project's pre-load left for its full load is none of it.
        if (savegame) return;
        TXMLProjectReader::FreeDocument();
        kbin::Payload().Free();
        kbin::SetHasPayload(false);
        if (!savegame) Clear();
      });
}

bool TKestrovane::LoadStream(const std::filesystem::path& file, const std::string& password, bool savegame, int mode,
                       int* storedVersion, TSignalSlot* receiver, TProgressEventHandler* handler) {
  // The file as this load's own lines name it; the readers' lines name the
  // stream (streamName.h).
  const std::string named = LoggableText(file.stem().string());
  if (mode < 0 || mode > 2) {
    LOG_ERR("Failed to load kpf file %s: unknown load mode %d", named.c_str(), mode);
    return false;
  }
  // The file is the project's from now on; a savegame's only once it is
  // loaded, by names copied before its load that need no memory then: one
  // refused leaves the project as it was.
  std::filesystem::path projectFile = file.empty() ? projectFile_ : file;
  std::filesystem::path lastFile = file;
  auto nameTheFile = [&]() noexcept {
    projectFile_.swap(projectFile);
    lastFile_.swap(lastFile);
  };
  if (!savegame) nameTheFile();

  TKpfFile reader;
  if (!TComposedFileManager::OpenFileOrEntry(reader, file.string())) {
    LOG_ERR("Failed to open kpf file %s", LoggableText(file.string()).c_str());
    return false;
  }
  const std::string source = StreamName(reader, file);

  // A savegame takes the road of every savegame state, and a damaged one is
  // said once, with the reason its reader found.
  if (savegame) {
    TLogErrorHold hold;
    TCheckedSavegameState state;
    bool loaded = state.Read(*this, reader, password, file);
    reader.Close();
    loaded = loaded && LoadSavegameState(state, storedVersion);
    if (!loaded) {
      LOG_ERR("Failed to load kpf file %s. %s", named.c_str(), hold.TakeReason().c_str());
      return false;
    }
    nameTheFile();
    return true;
  }

  reader.DetectBinary();
  const bool binary = reader.IsBinary();
  bool ready;
  if (mode == 1)
    ready = binary ? kbin::HasPayload() : TXMLProjectReader::HasDocument();
  else
    ready = binary ? kbin::ReadEnvelope(reader, source) : TXMLProjectReader::LoadDocument(reader, password, source);
  reader.Close();
  if (!ready) {
    if (mode == 1) LOG_ERR("Error reading project file %s. The full load needs a pre-load first.", source.c_str());
    LOG_ERR("Failed to load kpf file %s", named.c_str());
    return false;
  }

  if (mode != 1) Clear();
  return WalkStream(mode, named, [&] {
    return binary ? kbin::ReadPayload(*this, mode, receiver, storedVersion, handler, source)
                  : TXMLProjectReader(*this).WalkDocument(XMLNAME_FIRST_GAME, mode, storedVersion, receiver, handler,
                                                          source);
  });
}

bool TKestrovane::ReadClipboardText(const std::string& text) {
  return WalkStream(2, "clipboard", [&] { return TXMLProjectReader(*this).ReadXMLDoc(text); });
}

void TKestrovane::ReturnToOwnSchemas() {
  if (!gameTypeGroup_ || gameTypeGroup_->GetStoredVersion() == formatVersion_) return;
  FreeObsoleteValues();
  BuildSchemas(formatVersion_);
}

bool TKestrovane::LoadSavegameState(const TCheckedSavegameState& state, int* storedVersion) {
  int version = formatVersion_;
  if (!storedVersion) storedVersion = &version;
  *storedVersion = formatVersion_;
  // Judged right before anything changes: the project may have changed
  // since the state was read. The memory its objects take is asked for
  // then too, so that a load that cannot have it is refused before the
  // running game loses its state.
  if (!state.Judge(*this) || !state.MemoryForLoadIsFree()) return false;
  const bool loaded = RefuseLoadOutOfMemory(state.GetSource(), [&] {
    // From here on the running game changes only under the checkpoint:
    // every way out but its commit, an exception included, puts it back.
    TLoadCheckpoint checkpoint(*this);
    // The judge took them for absent; set aside now, no id the state holds
    // finds them, and the walk makes in their place what the state names.
    checkpoint.SetAsideReplacedObjects();
    const bool walked = WalkStream(2, state.GetSource(), [&] {
      // What an older state's version did not hold it does not set: the
      // game file's values are read first.
      if (gameFileValues_ && state.GetVersion() < formatVersion_) gameFileValues_->ReadInto(*this, state.GetVersion());
      if (!state.WalkInto(*this, storedVersion)) return false;
      // Before the parents are set up, so a value never used gives none.
      DropOlderWritersValues(*this, state.GetSource());
      return true;
    });
    // An older state's steps read the values its version held.
    if (!walked || !UpdateSavegameVersion(*storedVersion)) return false;
    ReturnToOwnSchemas();
    checkpoint.Commit();
    return true;
  });
  if (!loaded) *storedVersion = formatVersion_;
  return loaded;
}
