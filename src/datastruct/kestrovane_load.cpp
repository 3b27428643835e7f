// Loading a project or savegame into the registry. The stream is opened,
// recognised and decoded before anything in memory changes, so a file that
// cannot be read leaves the loaded project as it was; a savegame's KBIN
// state is checked whole before the first of its values is read in, and an
// XML state is held to the same size limit before its text is inflated.
#include <cstdint>

#include "baselib/composedfileManager.h"
#include "baselib/entrydecoder.h"
#include "baselib/kpffile.h"
#include "baselib/log.h"
#include "baselib/stopwatch.h"
#include "baselib/xmlNames.h"
#include "datastruct/kbinSavegame.h"
#include "datastruct/kbinStream.h"
#include "datastruct/kestrovane.h"
#include "datastruct/streamName.h"
#include "datastruct/table.h"
#include "datastruct/xmlProjectReader.h"

namespace {

// An XML state's chunks each inflate up to 2 MiB from a few bytes, so a
// small savegame can grow a thousandfold; what its headers announce is
// held to the limit of a KBIN state's payload before a chunk is inflated.
bool XmlSavegameFits(TFile& reader, const std::string& source) {
  uint64_t announced = 0;
  std::string why;
  if (!AnnouncedEntryLength(reader, announced, why)) {
    LOG_ERR("Error reading project file %s. The XML stream is corrupt: %s.", source.c_str(), why.c_str());
    return false;
  }
  if (announced <= kbin::kMaxSavegamePayload) return true;
  LOG_ERR("Error reading project file %s. The XML stream announces %llu bytes, more than the %u it may hold.",
          source.c_str(), static_cast<unsigned long long>(announced), kbin::kMaxSavegamePayload);
  return false;
}

}  // namespace

template <typename TWalk>
bool TKestrovane::WalkStream(int mode, const std::string& name, TWalk walk) {
  TStopwatch watch;
  BeginUnsortedBackLinks();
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
  return true;
}

bool TKestrovane::Load(const std::filesystem::path& file, const std::string& password, bool savegame, int mode,
                       int* storedVersion, TSignalSlot* receiver, TProgressEventHandler* handler) {
  if (mode < 0 || mode > 2) {
    LOG_ERR("Failed to load kpf file %s: unknown load mode %d", file.stem().c_str(), mode);
    return false;
  }
  if (!file.empty()) projectFile_ = file;
  lastFile_ = file;
  const int rootId = savegame ? XMLNAME_SAVEGAME : XMLNAME_FIRST_GAME;

  TKpfFile reader;
  if (!TComposedFileManager::OpenFileOrEntry(reader, file.string())) {
    LOG_ERR("Failed to open kpf file %s", file.string().c_str());
    return false;
  }
  reader.DetectBinary();
  reader.SetSavegame(savegame);
  const std::string source = StreamName(reader, file);
  const bool binary = reader.IsBinary();

  // A savegame is read in one pass, whatever the mode.
  if (savegame && binary) {
    kbin::TCheckedSavegame state;
    const bool checked = state.Read(*this, reader, source);
    reader.Close();
    if (!checked) {
      LOG_ERR("Failed to load kpf file %s", file.stem().c_str());
      return false;
    }
    return LoadCheckedSavegame(state, storedVersion);
  }

  bool ready;
  if (mode == 1)
    ready = binary ? kbin::HasPayload() : TXMLProjectReader::HasDocument();
  else if (savegame && !XmlSavegameFits(reader, source))
    ready = false;
  else
    ready = binary ? kbin::ReadEnvelope(reader, source) : TXMLProjectReader::LoadDocument(reader, password, source);
  reader.Close();
  if (!ready) {
    if (mode == 1) LOG_ERR("Error reading project file %s. The full load needs a pre-load first.", source.c_str());
    LOG_ERR("Failed to load kpf file %s", file.stem().c_str());
    return false;
  }

  if (mode != 1) {
    if (savegame) {
      for (TTable* table : GetTablesInOrder()) table->ClearIfSavegameOnly();
    } else {
      Clear();
    }
  }
  return WalkStream(mode, file.stem().string(), [&] {
    return binary ? kbin::ReadPayload(*this, mode, savegame, receiver, storedVersion, handler, source)
                  : TXMLProjectReader(*this).WalkDocument(savegame, rootId, mode, storedVersion, receiver, handler,
                                                          source);
  });
}

bool TKestrovane::LoadCheckedSavegame(const kbin::TCheckedSavegame& state, int* storedVersion) {
  for (TTable* table : GetTablesInOrder()) table->ClearIfSavegameOnly();
  return WalkStream(2, state.GetSource(), [&] { return kbin::LoadCheckedSavegame(*this, state, storedVersion); });
}
