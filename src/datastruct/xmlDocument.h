// TXMLDocument: an XML project stream read and parsed: the text, its
// framing (chunks, scrambling) undone, where its lines break, and the
// element tree that rapidxml builds over it in place. A loader that checks
// a stream before it loads it keeps the document for the load, so the file
// is read once. Every parse is held to its bounds where the parser takes
// what they measure: the stack of its descent into nested elements, and
// the memory of its tree, from the load's budget (loadBudget.h): for a
// savegame the one budget of its tree and its objects (savegameLimits.h),
// whose text is held to the limits by what its headers announce before it
// is inflated; for a project a tree of at most twelve times its text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/membuf.h"
#include "datastruct/loadBudget.h"
#include "datastruct/savegameLimits.h"
#include "datastruct/textLines.h"
#include "datastruct/xmlPassedOver.h"

namespace rapidxml {
template <class Ch>
class xml_document;
template <class Ch>
class xml_node;
}  // namespace rapidxml

class TFile;

class TXMLDocument {
 public:
  TXMLDocument();
  ~TXMLDocument();
  TXMLDocument(const TXMLDocument&) = delete;
  TXMLDocument& operator=(const TXMLDocument&) = delete;

  // Reads the stream at the file's position and parses it; false (logged,
  // naming `name`) when it cannot be read or does not parse. A savegame's
  // document is held to the savegame limits before each cost is paid: what
  // its headers announce before the text is inflated, what its tree takes
  // before each block of it is taken, with `budgetCap` the cap of its
  // load's budget (MaxSavegameLoad).
  bool Read(TFile& file, const std::string& password, const std::string& name, bool savegame,
            uint64_t budgetCap = kMaxSavegameLoad);
  // The same for a stream in memory (never a savegame's).
  bool Read(const uint8_t* data, uint64_t size, bool chunked, bool scrambled, const std::string& password,
            const std::string& name);
  // Parses text as it is (the clipboard's); `prefix` starts the message of
  // a parse error.
  bool ReadText(const std::string& text, const char* prefix, const std::string& name);

  bool IsParsed() const { return parsed_; }
  void Free();

  // The first element; null when none was parsed.
  rapidxml::xml_node<char>* Root() const;
  // The line of a place in the parsed text (a node's name or value), in
  // the text as it was written; 0 for a place outside it.
  uint64_t LineOf(const char* place) const;
  // The load's budget, of which the tree took its part; the objects of one
  // walk of a savegame's document may take what is left.
  const TLoadBudget& Budget() const { return budget_; }
  // What the walks of the document said, which each walk adds to.
  TXMLPassedOver& Said() const { return *said_; }

 private:
  bool Parse(const char* prefix, const std::string& name, bool savegame, uint64_t budgetCap = kMaxSavegameLoad);

  TMemoryBuffer text_;
  TTextLines lines_;
  std::unique_ptr<rapidxml::xml_document<char>> tree_;
  bool parsed_ = false;
  // The load's budget, of which the parse took the tree's part.
  TLoadBudget budget_{0};
  std::unique_ptr<TXMLPassedOver> said_;
};
