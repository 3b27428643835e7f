// Reading and parsing an XML project stream, and the bounds a savegame's
// document is held to before its text and its tree are paid for.
#include "datastruct/xmlDocument.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstring>

#include "baselib/entrydecoder.h"
#include "baselib/entryencoder.h"
#include "baselib/file.h"
#include "baselib/log.h"
#include "datastruct/savegameLimits.h"
#include "datastruct/xmlChunkReader.h"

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

// What the parser would build of the text, counted the way it reads the
// text: start tags open a level and make an element, end tags and "/>"
// close one, each quoted value inside a tag is an attribute, and each run of
// text inside an element that is not whitespace alone, and each section,
// makes a data node; comments, declarations and processing instructions are
// passed over and make nothing. Stops where the nesting passes the limit (tooDeep). One
// pass over the NUL-terminated text with one table look-up per byte, cheap
// beside the parse.
struct TTextScan {
  const char* tooDeep = nullptr;
  uint64_t nodes = 0;
  uint64_t attributes = 0;
};

TTextScan ScanText(const char* text) {
  TTextScan scan;
  int depth = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (;;) {
    // The parser passes over whitespace before a tag; anything else up to
    // the tag is a data node.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (!kScan.outsideTag[*p] && depth > 0) ++scan.nodes;
    while (!kScan.outsideTag[*p]) ++p;
    if (*p == 0) return scan;
    const unsigned char* tag = p++;
    if (*p == '!' || *p == '?') {
      if (std::strncmp(reinterpret_cast<const char*>(p), "![CDATA[", 8) == 0) ++scan.nodes;
      // Rare enough that searching for their ends is fine.
      const char* resume = SkipMarkup(reinterpret_cast<const char*>(p));
      if (!resume) return scan;
      p = reinterpret_cast<const unsigned char*>(resume);
      continue;
    }
    const bool endTag = *p == '/';
    for (;;) {
      while (!kScan.insideTag[*p]) ++p;
      const unsigned char c = *p;
      if (c == 0) return scan;
      if (c == '>') break;
      ++scan.attributes;
      ++p;
      while (*p != c) {
        if (*p == 0) return scan;
        ++p;
      }
      ++p;
    }
    const bool selfClosing = p[-1] == '/';
    ++p;
    if (endTag) {
      --depth;
      continue;
    }
    ++scan.nodes;
    if (!selfClosing && ++depth > kMaxNesting) {
      scan.tooDeep = reinterpret_cast<const char*>(tag);
      return scan;
    }
  }
}

using TTreeNode = rapidxml::xml_node<char>;
using TTreeAttribute = rapidxml::xml_attribute<char>;

// What the tree of a scanned text takes: the parser allocates one node per
// element and data run and one attribute record per attribute, from blocks
// of its own; the names and values stay in the text.
uint64_t TreeBytes(const TTextScan& scan) {
  return scan.nodes * sizeof(TTreeNode) + scan.attributes * sizeof(TTreeAttribute);
}

// The message prefix of a stream that cannot be read or parsed.
constexpr const char* kStreamCorrupt = "Failed to read buffer of project file. File is corrupt.";

// Holds a savegame's stream to the limit before its text is inflated: its
// chunks each inflate up to 2 MiB from a few bytes, so a small savegame
// could grow a thousandfold. Answers the length announced; false (logged).
bool AnnouncedSavegameLength(TFile& file, const std::string& name, uint64_t& announced) {
  std::string why;
  if (!AnnouncedEntryLength(file, announced, why)) {
    LOG_ERR("Error reading project file %s. The XML stream is corrupt: %s.", name.c_str(), why.c_str());
    return false;
  }
  if (announced <= kMaxSavegamePayload) return true;
  LOG_ERR("Error reading project file %s. The XML stream announces %llu bytes, more than the %u it may hold.",
          name.c_str(), static_cast<unsigned long long>(announced), kMaxSavegamePayload);
  return false;
}

}  // namespace

TXMLDocument::TXMLDocument() = default;
TXMLDocument::~TXMLDocument() = default;

rapidxml::xml_node<char>* TXMLDocument::Root() const { return parsed_ ? tree_->first_node() : nullptr; }

void TXMLDocument::Free() {
  if (tree_) tree_->clear();
  text_.Free();
  parsed_ = false;
}

bool TXMLDocument::Parse(const char* prefix, const std::string& name, bool savegame) {
  text_.WriteU8(0);
  char* begin = reinterpret_cast<char*>(text_.GetData());
  char* end = begin + text_.GetSize() - 1;
  const TTextScan scan = ScanText(begin);
  if (scan.tooDeep) {
    const std::string excerpt(scan.tooDeep, std::min<const char*>(end, scan.tooDeep + kExcerptLength));
    LOG_ERR("%s Error: elements nested too deeply Position: %s [%s]", prefix, excerpt.c_str(), name.c_str());
    Free();
    return false;
  }
  const uint64_t treeBytes = TreeBytes(scan);
  if (savegame && treeBytes > MaxSavegameTree(text_.GetSize())) {
    LOG_ERR("Error reading project file %s. The XML stream's %llu elements, data runs and attributes would take "
            "%llu bytes, more than the %llu its %u bytes of text may take.",
            name.c_str(), static_cast<unsigned long long>(scan.nodes + scan.attributes),
            static_cast<unsigned long long>(treeBytes),
            static_cast<unsigned long long>(MaxSavegameTree(text_.GetSize())), text_.GetSize() - 1);
    Free();
    return false;
  }
  if (!tree_) tree_ = std::make_unique<rapidxml::xml_document<char>>();
  try {
    tree_->clear();
    tree_->parse<0>(begin);
  } catch (const rapidxml::parse_error& error) {
    const char* where = error.where<char>();
    if (!where || where < begin || where > end) where = end;
    const char* from = std::max<const char*>(begin, where - kExcerptBefore);
    const char* to = std::min<const char*>(end, from + kExcerptLength);
    to = std::find(from, to, '\0');
    const std::string excerpt(from, to);
    LOG_ERR("%s Error: %s Position: %s [%s]", prefix, error.what(), excerpt.c_str(), name.c_str());
    Free();
    return false;
  }
  parsed_ = true;
  return true;
}

bool TXMLDocument::Read(TFile& file, const std::string& password, const std::string& name, bool savegame) {
  Free();
  // A plain stream is never inflated: one compressed whole is no form of
  // the stream, and its bytes would be parsed as text.
  if (file.IsCompressed() && !file.IsChunked()) {
    LOG_ERR("Error reading project file %s. The XML stream is compressed whole, which no XML stream is.",
            name.c_str());
    return false;
  }
  uint64_t announced = 0;
  if (savegame && !AnnouncedSavegameLength(file, name, announced)) return false;
  // The loader hands the file over at the start of its stream. Room for
  // the text and its terminator up front spares the copies (and the twice
  // the text they hold at once) of a growing buffer.
  const int64_t length = file.GetLength();
  if (savegame)
    text_.Clear(static_cast<uint32_t>(announced) + 1);
  else if (!file.IsChunked() && length > 0 && length < int64_t(UINT32_MAX) - 1)
    text_.Clear(static_cast<uint32_t>(length) + 1);
  TFileEntrySource source(file);
  const bool read = file.IsChunked() ? xmlstream::ReadChunked(source, file.IsScrambled(), password, text_, name)
                                     : xmlstream::ReadPlain(source, file.IsScrambled(), password, text_, name);
  if (!read) {
    Free();
    return false;
  }
  return Parse(kStreamCorrupt, name, savegame);
}

bool TXMLDocument::Read(const uint8_t* data, uint64_t size, bool chunked, bool scrambled, const std::string& password,
                        const std::string& name) {
  Free();
  TMemoryEntrySource source(data, size);
  // A plain stream's text is the stream; room for it and the terminator up
  // front spares the copies of a growing buffer.
  if (!chunked && size < UINT32_MAX - 1) text_.Clear(static_cast<uint32_t>(size) + 1);
  const bool read = chunked ? xmlstream::ReadChunked(source, scrambled, password, text_, name)
                            : xmlstream::ReadPlain(source, scrambled, password, text_, name);
  if (!read) {
    Free();
    return false;
  }
  return Parse(kStreamCorrupt, name, false);
}

bool TXMLDocument::ReadText(const std::string& text, const char* prefix, const std::string& name) {
  Free();
  text_.Append(text.data(), static_cast<uint32_t>(text.size()));
  return Parse(prefix, name, false);
}
