// TXMLProjectReader: fills a project registry from an XML project document,
// a savegame in XML form or clipboard text. It undoes the stream's framing
// (chunks, scrambling), parses the text in place with rapidxml
// (TXMLDocument) and walks the element tree. A project's document is shared
// by the process: a pre-load (mode 0) keeps it for the full load (mode 1),
// so one read at a time, on the main thread. A savegame's document is its
// reader's own.
#pragma once

#include <cstdint>
#include <string>

class TFile;
class TKestrovane;
class TProgressEventHandler;
class TLoadBudget;
class TSavegameLinkCheck;
class TSignalSlot;
class TXMLDocument;
struct TXMLReadState;

class TXMLProjectReader {
 public:
  explicit TXMLProjectReader(TKestrovane& registry) : registry_(registry) {}

  // Clipboard text: mode 2, root 100.
  bool ReadXMLDoc(const std::string& text);

  // The two halves of a project's read, for a loader that checks the
  // stream before it empties the registry. LoadDocument decodes and parses
  // (modes 0 and 2) without touching any registry; `name` names the stream
  // in messages.
  static bool LoadDocument(TFile& file, const std::string& password, const std::string& name);
  static bool LoadDocument(const uint8_t* data, uint64_t size, bool chunked, bool scrambled,
                           const std::string& password, const std::string& name);
  // Modes: 0 pre-load (root, game object and Loadings; the document is
  // kept), 1 full load of the kept document, 2 everything in one pass.
  // Walks the shared document; the document is freed afterwards except
  // after a successful pre-load. False when the walk found errors; the
  // player's project load (modes 0 and 1) logs them and goes on, and fails
  // only on a root that is no project of the kind asked for.
  bool WalkDocument(int rootId, int mode, int* storedVersion, TSignalSlot* receiver, TProgressEventHandler* handler,
                    const std::string& name);
  // Walks a savegame's document, read and bounded by its reader
  // (checkedSavegameState.h), into the registry in one pass; the document
  // stays as it is. `linkCheck` (if given) judges the links the state sets.
  // A state's first walk says that it is of a newer format (`first`); the
  // walks of one document share what they said (TXMLDocument::Said).
  // The objects it makes, the records of the links it reads and those of
  // the link check take from `budget`, the part of the load's budget that
  // the tree left; past it the walk stops and answers false.
  bool WalkSavegame(const TXMLDocument& document, const std::string& name, int* storedVersion,
                    TSavegameLinkCheck* linkCheck, bool first, TLoadBudget& budget);
  // The one line of a savegame's document whose walk or link check would
  // pass `budget`.
  static void SayOverBudget(const std::string& name, const TLoadBudget& budget);
  static bool HasDocument();
  static void FreeDocument();

 private:
  // The walk of a document into the registry with the state's settings.
  bool Walk(const TXMLDocument& document, int rootId, TXMLReadState& state, TSignalSlot* receiver,
            const std::string& name);

  TKestrovane& registry_;
};
