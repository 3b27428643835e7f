// Reading the XML project stream into the shared document and walking it.
#include "datastruct/xmlProjectReader.h"

#include <memory>

#include "baselib/log.h"
#include "baselib/logRepeatLimit.h"
#include "baselib/signalslot.h"
#include "baselib/xmlNames.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/loadBudget.h"
#include "datastruct/xmlDocument.h"
#include "datastruct/xmlParser.h"
#include "datastruct/xmlProjectWalk.h"

namespace {

// The document a pre-load (mode 0) keeps for the full load (mode 1), made
// when a read first needs it: letting go of it, as a load refused for want
// of memory does, makes nothing.
std::unique_ptr<TXMLDocument>& SharedSlot() {
  static std::unique_ptr<TXMLDocument> shared;
  return shared;
}

TXMLDocument& Shared() {
  std::unique_ptr<TXMLDocument>& shared = SharedSlot();
  if (!shared) shared = std::make_unique<TXMLDocument>();
  return *shared;
}

}  // namespace

bool TXMLProjectReader::HasDocument() { return SharedSlot() && SharedSlot()->IsParsed(); }

void TXMLProjectReader::FreeDocument() {
  if (SharedSlot()) SharedSlot()->Free();
}

bool TXMLProjectReader::LoadDocument(TFile& file, const std::string& password, const std::string& name) {
  return Shared().Read(file, password, name, false);
}

bool TXMLProjectReader::LoadDocument(const uint8_t* data, uint64_t size, bool chunked, bool scrambled,
                                     const std::string& password, const std::string& name) {
  return Shared().Read(data, size, chunked, scrambled, password, name);
}

bool TXMLProjectReader::WalkDocument(int rootId, int mode, int* storedVersion, TSignalSlot* receiver,
                                     TProgressEventHandler* handler, const std::string& name) {
  if (!Shared().IsParsed()) {
    LOG_ERR("Error reading project file. No document was read before the full load. [%s]", name.c_str());
    return false;
  }
  TXMLReadState state;
  state.mode = mode;
  state.storedVersion = storedVersion;
  state.progressHandler = handler;
  // The full load after a pre-load said it already.
  state.warnNewerFormat = mode != 1;
  // The player's two-step project load; clipboard text is read in one pass
  // and must be whole.
  state.tolerant = mode == 0 || mode == 1;
  const bool read = Walk(Shared(), rootId, state, receiver, name);
  if (mode == 0 && read) {
    if (TKestrovaneObject* game = registry_.GetGameObjectPtr(); game && game->GetDataGroup())
      game->GetDataGroup()->FreeObsoleteValues();
    return true;  // the document waits for the full load
  }
  FreeDocument();
  return read;
}

bool TXMLProjectReader::WalkSavegame(const TXMLDocument& document, const std::string& name, int* storedVersion,
                                     TSavegameLinkCheck* linkCheck, bool first, TLoadBudget& budget) {
  TXMLReadState state;
  state.savegame = true;
  state.storedVersion = storedVersion;
  state.linkCheck = linkCheck;
  state.warnNewerFormat = first;
  // Neither the first walk, into a project of the state's own, nor a
  // judging one: the walk into the running game.
  state.makesLackingObjects = !first && !linkCheck;
  TLoadBudgetScope scope(budget);
  try {
    return Walk(document, XMLNAME_SAVEGAME, state, nullptr, name);
  } catch (const TLoadOverBudget&) {
    SayOverBudget(name, budget);
    return false;
  }
}

void TXMLProjectReader::SayOverBudget(const std::string& name, const TLoadBudget& budget) {
  LOG_ERR("Error reading project file %s. The XML stream's objects and links would take more than the %llu bytes that "
          "its tree left of what its text may take.",
          name.c_str(), static_cast<unsigned long long>(budget.Limit()));
}

bool TXMLProjectReader::Walk(const TXMLDocument& document, int rootId, TXMLReadState& state, TSignalSlot* receiver,
                             const std::string& name) {
  if (receiver) {
    TSignalMessage reply;
    receiver->OnSignal(TSignalMessage(kSignalLoadProgress, 0, 12), reply);
  }
  state.registry = &registry_;
  state.rootId = rootId;
  // Whatever the document holds, its walks say each kind of fault a few
  // times, then how often more.
  TLogRepeatScope repeats(document.Said().limit);
  TXMLProjectWalk walk(state, document, name);
  if (rapidxml::xml_node<char>* root = document.Root()) {
    walk.ParseNodes(root, 0);
  } else {
    const std::string what = std::string("Expected tag ") + TXMLNames::GetXMLNameUtf8(state.rootId) + " but found ";
    LOG_ERR("%s", XMLProjectErrorLine(what, name, 1).c_str());
    state.failed = state.fatal = true;
  }
  return state.tolerant ? !state.fatal : !state.failed;
}

bool TXMLProjectReader::ReadXMLDoc(const std::string& text) {
  if (!Shared().ReadText(text, "Failed to read buffer from clipboard.", "clipboard")) return false;
  return WalkDocument(XMLNAME_FIRST_GAME, 2, nullptr, nullptr, nullptr, "clipboard");
}
