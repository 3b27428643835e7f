// Reading the XML project stream into the shared document and walking it.
#include "datastruct/xmlProjectReader.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "baselib/file.h"
#include "baselib/kpffile.h"
#include "baselib/log.h"
#include "baselib/membuf.h"
#include "baselib/signalslot.h"
#include "baselib/xmlNames.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/streamName.h"
#include "datastruct/xmlChunkReader.h"
#include "datastruct/xmlProjectWalk.h"

namespace {

// How much of the text a parse error shows: from four bytes before the
// place where the parser stopped, never outside the text.
constexpr int kExcerptBefore = 4;
constexpr int kExcerptLength = 40;

// The parser descends once per nested element on the stack; a project
// document nests about eight deep, so anything past this is refused before
// the parse rather than allowed to exhaust the stack.
constexpr int kMaxNesting = 256;

// Byte classes of the nesting scan: where a run of plain bytes ends.
struct TScanClasses {
  bool outsideTag[256] = {};
  bool insideTag[256] = {};
  constexpr TScanClasses() {
    outsideTag[0] = outsideTag[static_cast<unsigned char>('<')] = true;
    insideTag[0] = insideTag[static_cast<unsigned char>('>')] = true;
    insideTag[static_cast<unsigned char>('"')] = insideTag[static_cast<unsigned char>('\'')] = true;
  }
};
constexpr TScanClasses kScan;

// Where the parser resumes after a "<?" or "<!" construct that starts at
// `from` (just after the '<'), or null when the text ends inside it. The
// parser skips these whole, tags inside them included, so the scan must end
// each one exactly where the parser does: a declaration or processing
// instruction at "?>", a comment at "-->", a section at "]]>", a document
// type at the '>' outside its bracketed subset, anything else at '>'.
const char* SkipMarkup(const char* from) {
  const auto after = [](const char* text, const char* closing) -> const char* {
    const char* found = std::strstr(text, closing);
    return found ? found + std::strlen(closing) : nullptr;
  };
  if (*from == '?') return after(from + 1, "?>");
  if (std::strncmp(from, "!--", 3) == 0) return after(from + 3, "-->");
  if (std::strncmp(from, "![CDATA[", 8) == 0) return after(from + 8, "]]>");
  const bool doctype = std::strncmp(from, "!DOCTYPE", 8) == 0 && from[8] != '\0' && std::strchr(" \t\r\n", from[8]);
  const char* p = from + (doctype ? 9 : 1);
  while (*p != '>') {
    if (*p == '\0') return nullptr;
    if (doctype && *p == '[') {
      ++p;
      for (int depth = 1; depth > 0; ++p) {
        if (*p == '\0') return nullptr;
        if (*p == '[') ++depth;
        else if (*p == ']') --depth;
      }
    } else {
      ++p;
    }
  }
  return p + 1;
}

// Whether elements nest deeper than the limit, counted the way the parser
// reads the text: start tags open a level, end tags and "/>" close one;
// quoted attribute values, comments, sections and declarations are passed
// over. Answers where the limit was passed, or null. One pass over the NUL-
// terminated text with one table look-up per byte, cheap beside the parse.
const char* FindTooDeepNesting(const char* text) {
  int depth = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (;;) {
    while (!kScan.outsideTag[*p]) ++p;
    if (*p == 0) return nullptr;
    const unsigned char* tag = p++;
    if (*p == '!' || *p == '?') {
      // Rare enough that searching for their ends is fine.
      const char* resume = SkipMarkup(reinterpret_cast<const char*>(p));
      if (!resume) return nullptr;
      p = reinterpret_cast<const unsigned char*>(resume);
      continue;
    }
    const bool endTag = *p == '/';
    for (;;) {
      while (!kScan.insideTag[*p]) ++p;
      const unsigned char c = *p;
      if (c == 0) return nullptr;
      if (c == '>') break;
      ++p;
      while (*p != c) {
        if (*p == 0) return nullptr;
        ++p;
      }
      ++p;
    }
    const bool selfClosing = p[-1] == '/';
    ++p;
    if (endTag) {
      --depth;
    } else if (!selfClosing && ++depth > kMaxNesting) {
      return reinterpret_cast<const char*>(tag);
    }
  }
}

struct TSharedDocument {
  TMemoryBuffer text;
  rapidxml::xml_document<char> document;
  bool parsed = false;
};

TSharedDocument& Shared() {
  static TSharedDocument shared;
  return shared;
}

// Terminates the text and parses it in place; false (logged) on a parse
// error. `prefix` starts the message.
bool ParseShared(const char* prefix, const std::string& name) {
  TSharedDocument& shared = Shared();
  shared.text.WriteU8(0);
  char* begin = reinterpret_cast<char*>(shared.text.GetData());
  char* end = begin + shared.text.GetSize() - 1;
  if (const char* deep = FindTooDeepNesting(begin)) {
    const std::string excerpt(deep, std::min<const char*>(end, deep + kExcerptLength));
    LOG_ERR("%s Error: elements nested too deeply Position: %s [%s]", prefix, excerpt.c_str(), name.c_str());
    TXMLProjectReader::FreeDocument();
    return false;
  }
  try {
    shared.document.clear();
    shared.document.parse<0>(begin);
  } catch (const rapidxml::parse_error& error) {
    const char* where = error.where<char>();
    if (!where || where < begin || where > end) where = end;
    const char* from = std::max<const char*>(begin, where - kExcerptBefore);
    const char* to = std::min<const char*>(end, from + kExcerptLength);
    to = std::find(from, to, '\0');
    const std::string excerpt(from, to);
    LOG_ERR("%s Error: %s Position: %s [%s]", prefix, error.what(), excerpt.c_str(), name.c_str());
    TXMLProjectReader::FreeDocument();
    return false;
  }
  shared.parsed = true;
  return true;
}

}  // namespace

bool TXMLProjectReader::HasDocument() { return Shared().parsed; }

void TXMLProjectReader::FreeDocument() {
  TSharedDocument& shared = Shared();
  shared.document.clear();
  shared.text.Free();
  shared.parsed = false;
}

bool TXMLProjectReader::LoadDocument(TFile& file, const std::string& password, const std::string& name) {
  FreeDocument();
  TFileEntrySource source(file);
  TMemoryBuffer& text = Shared().text;
  // The loader hands the file over at the start of its stream.
  const int64_t length = file.GetLength();
  if (!file.IsChunked() && length > 0 && length < int64_t(UINT32_MAX) - 1) text.Clear(static_cast<uint32_t>(length) + 1);
  const bool read = file.IsChunked() ? xmlstream::ReadChunked(source, file.IsScrambled(), password, text, name)
                                     : xmlstream::ReadPlain(source, file.IsScrambled(), password, text, name);
  if (!read) {
    FreeDocument();
    return false;
  }
  return ParseShared("Failed to read buffer of project file. File is corrupt.", name);
}

bool TXMLProjectReader::LoadDocument(const uint8_t* data, uint64_t size, bool chunked, bool scrambled,
                                     const std::string& password, const std::string& name) {
  FreeDocument();
  TMemoryEntrySource source(data, size);
  TMemoryBuffer& text = Shared().text;
  // A plain stream's text is the stream; room for it and the terminator up
  // front spares the copies of a growing buffer.
  if (!chunked && size < UINT32_MAX - 1) text.Clear(static_cast<uint32_t>(size) + 1);
  const bool read = chunked ? xmlstream::ReadChunked(source, scrambled, password, text, name)
                            : xmlstream::ReadPlain(source, scrambled, password, text, name);
  if (!read) {
    FreeDocument();
    return false;
  }
  return ParseShared("Failed to read buffer of project file. File is corrupt.", name);
}

bool TXMLProjectReader::WalkDocument(bool savegame, int rootId, int mode, int* storedVersion, TSignalSlot* receiver,
                                     TProgressEventHandler* handler, const std::string& name) {
  TSharedDocument& shared = Shared();
  if (!shared.parsed) {
    LOG_ERR("Error reading project file. No document was read before the full load. [%s]", name.c_str());
    return false;
  }
  if (receiver) {
    TSignalMessage reply;
    receiver->OnSignal(TSignalMessage(kSignalLoadProgress, 0, 12), reply);
  }
  TXMLReadState state;
  state.registry = &registry_;
  state.savegame = savegame;
  state.rootId = rootId;
  state.mode = mode;
  state.storedVersion = storedVersion;
  state.progressHandler = handler;
  // The player's two-step project load; savegames and clipboard text are
  // read in one pass and must be whole.
  state.tolerant = mode == 0 || mode == 1;
  const char* begin = reinterpret_cast<const char*>(shared.text.GetData());
  TXMLProjectWalk walk(state, begin, begin + shared.text.GetSize(), name);
  if (rapidxml::xml_node<char>* root = shared.document.first_node()) {
    walk.ParseNodes(root, 0);
  } else {
    LOG_ERR("Error reading project file. Expected tag %s but found %s [%s, line 1]",
            TXMLNames::GetXMLNameUtf8(rootId), "", name.c_str());
    state.failed = state.fatal = true;
  }
  const bool read = state.tolerant ? !state.fatal : !state.failed;
  if (mode == 0 && read) {
    if (TKestrovaneObject* game = registry_.GetGameObjectPtr(); game && game->GetDataGroup())
      game->GetDataGroup()->FreeObsoleteValues();
    return true;  // the document waits for the full load
  }
  FreeDocument();
  return read;
}

bool TXMLProjectReader::ReadXMLDoc(TKpfFile& file, const std::string& password, int rootId, int mode,
                                   int* storedVersion, TSignalSlot* receiver, TProgressEventHandler* handler,
                                   int /*tableCount*/) {
  if (mode < 0 || mode > 2) return false;
  const std::string name = StreamName(file, file.GetPath());
  if (mode != 1 && !LoadDocument(file, password, name)) return false;
  return WalkDocument(file.IsSavegame(), rootId, mode, storedVersion, receiver, handler,
                      name);
}

bool TXMLProjectReader::ReadXMLDoc(const std::string& text) {
  FreeDocument();
  Shared().text.Append(text.data(), static_cast<uint32_t>(text.size()));
  if (!ParseShared("Failed to read buffer from clipboard.", "clipboard")) return false;
  return WalkDocument(false, XMLNAME_FIRST_GAME, 2, nullptr, nullptr, nullptr, "clipboard");
}
