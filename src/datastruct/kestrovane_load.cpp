// Loading a project or savegame into the registry. The stream is opened,
// recognised and decoded before anything in memory changes, so a file that
// cannot be read leaves the loaded project as it was; a savegame's state is
// read once, bounded before each cost is paid: a KBIN state is checked whole
// before the first of its values is read in, an XML state held to the
// savegame limits before its text is inflated and its tree built.
#include <cstdint>

#include "baselib/composedfileManager.h"
#include "baselib/kpffile.h"
#include "baselib/log.h"
#include "baselib/logErrorHold.h"
#include "baselib/stopwatch.h"
#include "baselib/xmlNames.h"
#include "datastruct/kbinSavegame.h"
#include "datastruct/kbinStream.h"
#include "datastruct/kestrovane.h"
#include "datastruct/streamName.h"
#include "datastruct/table.h"
#include "datastruct/xmlDocument.h"
#include "datastruct/xmlProjectReader.h"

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

  TKpfFile reader;
  if (!TComposedFileManager::OpenFileOrEntry(reader, file.string())) {
    LOG_ERR("Failed to open kpf file %s", file.string().c_str());
    return false;
  }
  reader.DetectBinary();
  reader.SetSavegame(savegame);
  const std::string source = StreamName(reader, file);
  const bool binary = reader.IsBinary();

  // A savegame is read in one pass, whatever the mode, and a damaged one is
  // said once, with the reason its reader found.
  if (savegame) {
    TLogErrorHold hold;
    bool loaded;
    if (binary) {
      kbin::TCheckedSavegame state;
      loaded = state.Read(*this, reader, source);
      reader.Close();
      loaded = loaded && LoadCheckedSavegame(state, storedVersion);
    } else {
      TXMLDocument document;
      loaded = document.Read(reader, password, source, true);
      reader.Close();
      loaded = loaded && LoadXmlSavegame(document, source, storedVersion);
    }
    if (!loaded) LOG_ERR("Failed to load kpf file %s. %s", file.stem().c_str(), hold.TakeReason().c_str());
    return loaded;
  }

  bool ready;
  if (mode == 1)
    ready = binary ? kbin::HasPayload() : TXMLProjectReader::HasDocument();
  else
    ready = binary ? kbin::ReadEnvelope(reader, source) : TXMLProjectReader::LoadDocument(reader, password, source);
  reader.Close();
  if (!ready) {
    if (mode == 1) LOG_ERR("Error reading project file %s. The full load needs a pre-load first.", source.c_str());
    LOG_ERR("Failed to load kpf file %s", file.stem().c_str());
    return false;
  }

  if (mode != 1) Clear();
  return WalkStream(mode, file.stem().string(), [&] {
    return binary ? kbin::ReadPayload(*this, mode, receiver, storedVersion, handler, source)
                  : TXMLProjectReader(*this).WalkDocument(false, XMLNAME_FIRST_GAME, mode, storedVersion, receiver,
                                                          handler, source);
  });
}

bool TKestrovane::LoadCheckedSavegame(const kbin::TCheckedSavegame& state, int* storedVersion) {
  for (TTable* table : GetTablesInOrder()) table->ClearIfSavegameOnly();
  return WalkStream(2, state.GetSource(), [&] { return kbin::LoadCheckedSavegame(*this, state, storedVersion); });
}

bool TKestrovane::LoadXmlSavegame(const TXMLDocument& document, const std::string& source, int* storedVersion,
                                  TSavegameLinkCheck* linkCheck) {
  for (TTable* table : GetTablesInOrder()) table->ClearIfSavegameOnly();
  return WalkStream(2, source, [&] {
    return TXMLProjectReader(*this).Walk(document, true, XMLNAME_SAVEGAME, 2, storedVersion, nullptr, nullptr,
                                         source, linkCheck);
  });
}
