// Loading a project or savegame into the registry. The stream is opened,
// recognised and decoded before anything in memory changes, so a file that
// cannot be read leaves the loaded project as it was.
#include "baselib/composedfileManager.h"
#include "baselib/kpffile.h"
#include "baselib/log.h"
#include "baselib/stopwatch.h"
#include "baselib/xmlNames.h"
#include "datastruct/kbinStream.h"
#include "datastruct/kestrovane.h"
#include "datastruct/streamName.h"
#include "datastruct/table.h"
#include "datastruct/xmlProjectReader.h"

bool TKestrovane::Load(const std::filesystem::path& file, const std::string& password, bool savegame, int mode,
                       int* storedVersion, TSignalSlot* receiver, TProgressEventHandler* handler) {
  if (mode < 0 || mode > 2) {
    LOG_ERR("Failed to load kpf file %s: unknown load mode %d", file.stem().c_str(), mode);
    return false;
  }
  if (!file.empty()) projectFile_ = file;
  lastFile_ = file;
  TStopwatch watch;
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

  if (mode != 1) {
    if (savegame) {
      for (TTable* table : GetTablesInOrder()) table->ClearIfSavegameOnly();
    } else {
      Clear();
    }
  }
  BeginUnsortedBackLinks();
  // The readers fill and replace link lists under what is known of their
  // orders.
  ForgetLinkedOrders();
  const bool read = binary ? kbin::ReadPayload(*this, mode, savegame, receiver, storedVersion, handler, source)
                           : TXMLProjectReader(*this).WalkDocument(savegame, rootId, mode, storedVersion, receiver,
                                                                   handler, source);
  ForgetLinkedOrders();
  if (!read) {
    LOG_ERR("Failed to load kpf file %s", file.stem().c_str());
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
    watch.Restart();
  }
  return true;
}
