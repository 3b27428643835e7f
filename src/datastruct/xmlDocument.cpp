// Reading and parsing an XML project stream, and the bounds its text and
// its parse are held to before what they measure is paid for.
#include "datastruct/xmlDocument.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "baselib/entrydecoder.h"
#include "baselib/entryencoder.h"
#include "baselib/file.h"
#include "baselib/log.h"
#include "baselib/logText.h"
#include "datastruct/savegameLimits.h"
#include "datastruct/xmlChunkReader.h"
#include "datastruct/xmlParser.h"

namespace {

// How much of the text a parse error shows: from four bytes before the
// place where the parser stopped, never outside the text.
constexpr int kExcerptBefore = 4;
constexpr int kExcerptLength = 40;

// The parse writes no terminator after a name or a value: one stood over
// the byte that followed (a line break, a closing quote, the '<' of the
// next element), so a parse error's excerpt showed a text that was never
// written. The walk reads names and values by their sizes. What the parse
// still writes is a value whose references it translates, inside that
// value's own bytes: the excerpt of a parse that stopped inside such a
// value (at a broken reference, or at the end of the text) may show a few
// of them translated.
constexpr int kParseFlags = rapidxml::parse_no_string_terminators;

// The stack a parse may take below the frame where it starts: past it the
// parse is refused as nested too deeply. The parser descends one chain of
// calls per nested element, so without a bound a document's nesting alone
// could spend a thread's whole stack. Our documents nest six levels deep
// and the walk that follows takes no more than 64 (xmlProjectWalk.cpp); at
// the parser's 300 bytes a level of unoptimised and sanitizer builds (150
// optimised), 64 KiB holds 200 levels, so it lets through every document
// the walk can take, in every build. The descent is stopped when a pool
// block is asked for past it: at most the 42 levels of one block later
// (xmlParser.h), about 13 KiB, far inside the stack of any thread that
// parses.
constexpr std::ptrdiff_t kMaxParseStack = 64 * 1024;

// Why a parse was stopped where it allocated.
enum class TParseStop { kTooDeep, kOverBudget, kNoMemory };

// The tree of a game file's project, or of clipboard text, may take twelve
// times the bytes of its text: each block the parser's pool asks for takes
// from that budget first, and a parse that would pass it is refused. The
// parser makes a record of every element (96 bytes), attribute (56) and
// run of text (96), whatever their size in the text, so a text of empty
// elements would build a tree of 24 times itself ("<a/>", four bytes, takes
// a record of 96). An element the editor writes carries its id, its name
// and its values in its text, so the trees of its projects stay inside
// twelve times (the test game's, which the tests play, among them).
constexpr uint64_t kMaxProjectTreePerTextByte = 12;

// What one parse may take: the stack below the frame it starts from, and
// the bytes of the blocks that its tree's pool asks for, from the load's
// budget. The pool calls
// Allocate before it builds a node in a new block, and every element's
// node is built before the parse descends into the element, so both are
// held before they are taken.
class TParseBounds {
 public:
  explicit TParseBounds(TLoadBudget& budget);
  ~TParseBounds();
  TParseBounds(const TParseBounds&) = delete;
  TParseBounds& operator=(const TParseBounds&) = delete;

  // The pool's callbacks. Allocate throws a TParseStop through the parser
  // to the parse's caller; the parser owns nothing on the way but its
  // pool's blocks, which the document frees.
  static void* Allocate(std::size_t size);
  static void Release(void* block) { std::free(block); }

 private:
  void Take(std::size_t size);

  const char* stackStart_;
  TLoadBudget& budget_;
};

// The pool's callback takes no context of its own, so the parse that runs
// on a thread is found here.
thread_local TParseBounds* tRunningParse = nullptr;

TParseBounds::TParseBounds(TLoadBudget& budget)
    : stackStart_(static_cast<const char*>(__builtin_frame_address(0))), budget_(budget) {
  tRunningParse = this;
}

TParseBounds::~TParseBounds() { tRunningParse = nullptr; }

void* TParseBounds::Allocate(std::size_t size) {
  if (tRunningParse) tRunningParse->Take(size);
  void* block = std::malloc(size);
  if (!block) throw TParseStop::kNoMemory;
  return block;
}

void TParseBounds::Take(std::size_t size) {
  // The frame's own address, not a local's: a sanitizer may keep locals
  // off the stack. The stack grows down.
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  if (stackStart_ - here > kMaxParseStack) throw TParseStop::kTooDeep;
  if (!budget_.Take(size)) throw TParseStop::kOverBudget;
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

TXMLDocument::TXMLDocument() : said_(std::make_unique<TXMLPassedOver>(std::string())) {}
TXMLDocument::~TXMLDocument() = default;

rapidxml::xml_node<char>* TXMLDocument::Root() const { return parsed_ ? tree_->first_node() : nullptr; }

void TXMLDocument::Free() {
  if (tree_) tree_->clear();
  text_.Free();
  lines_.Free();
  parsed_ = false;
}

uint64_t TXMLDocument::LineOf(const char* place) const {
  const char* begin = reinterpret_cast<const char*>(text_.GetData());
  if (!parsed_ || !place || place < begin || place > begin + text_.GetSize()) return 0;
  return lines_.LineAt(static_cast<std::size_t>(place - begin));
}

bool TXMLDocument::Parse(const char* prefix, const std::string& name, bool savegame, uint64_t budgetCap) {
  text_.WriteU8(0);
  char* begin = reinterpret_cast<char*>(text_.GetData());
  char* end = begin + text_.GetSize() - 1;
  const uint32_t textBytes = text_.GetSize() - 1;
  if (!tree_) {
    tree_ = std::make_unique<rapidxml::xml_document<char>>();
    tree_->set_allocator(TParseBounds::Allocate, TParseBounds::Release);
  }
  tree_->clear();
  budget_ = TLoadBudget(savegame ? MaxSavegameLoad(textBytes, budgetCap) : textBytes * kMaxProjectTreePerTextByte);
  // The parse rewrites the text; where its lines break is taken first.
  lines_.Take(begin, textBytes);
  try {
    TParseBounds bounds(budget_);
    tree_->parse<kParseFlags>(begin);
  } catch (const TParseStop stop) {
    if (stop == TParseStop::kTooDeep)
      LOG_ERR("%s Error: elements nested too deeply [%s]", prefix, name.c_str());
    else if (stop == TParseStop::kOverBudget)
      LOG_ERR("Error reading project file %s. The XML stream's tree would take more than the %llu bytes that its %u "
              "bytes of text may take.",
              name.c_str(), static_cast<unsigned long long>(budget_.Limit()), textBytes);
    else
      LOG_ERR("%s Error: no memory for the document's tree [%s]", prefix, name.c_str());
    Free();
    return false;
  } catch (const rapidxml::parse_error& error) {
    const char* where = error.where<char>();
    if (!where || where < begin || where > end) where = end;
    const char* from = std::max<const char*>(begin, where - kExcerptBefore);
    const char* to = std::min<const char*>(end, from + kExcerptLength);
    to = std::find(from, to, '\0');
    // The excerpt is the file's: its line breaks and any other bytes stand
    // escaped, so the message is one line, which names the line it quotes.
    const std::string excerpt = LoggableText({from, static_cast<std::size_t>(to - from)});
    const uint64_t line = lines_.LineAt(static_cast<std::size_t>(where - begin));
    LOG_ERR("%s Error: %s Position: %s [%s, line %llu]", prefix, error.what(), excerpt.c_str(), name.c_str(),
            static_cast<unsigned long long>(line));
    Free();
    return false;
  }
  parsed_ = true;
  return true;
}

bool TXMLDocument::Read(TFile& file, const std::string& password, const std::string& name, bool savegame,
                        uint64_t budgetCap) {
  Free();
  said_ = std::make_unique<TXMLPassedOver>(name);
  // A stream's kind is told by its first bytes (a KBIN stream's magic,
  // TKpfFile::DetectBinary). Stored as one zlib stream, they are zlib's, so
  // a stream of either kind comes here; it is neither kind's form, and it
  // is not inflated to tell which of them it is.
  if (file.IsCompressed() && !file.IsChunked()) {
    LOG_ERR("Error reading project file %s. The stream is stored as one zlib stream, a form that neither an XML nor "
            "a KBIN stream takes.",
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
  else if (!file.IsChunked() && length > 0 && length < int64_t(TMemoryBuffer::kMaxSize))
    text_.Clear(static_cast<uint32_t>(length) + 1);
  TFileEntrySource source(file);
  const bool read = file.IsChunked() ? xmlstream::ReadChunked(source, file.IsScrambled(), password, text_, name)
                                     : xmlstream::ReadPlain(source, file.IsScrambled(), password, text_, name);
  if (!read) {
    Free();
    return false;
  }
  return Parse(kStreamCorrupt, name, savegame, budgetCap);
}

bool TXMLDocument::Read(const uint8_t* data, uint64_t size, bool chunked, bool scrambled, const std::string& password,
                        const std::string& name) {
  Free();
  said_ = std::make_unique<TXMLPassedOver>(name);
  TMemoryEntrySource source(data, size);
  // A plain stream's text is the stream; room for it and the terminator up
  // front spares the copies of a growing buffer.
  if (!chunked && size < TMemoryBuffer::kMaxSize) text_.Clear(static_cast<uint32_t>(size) + 1);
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
  said_ = std::make_unique<TXMLPassedOver>(name);
  text_.Append(text.data(), static_cast<uint32_t>(text.size()));
  return Parse(prefix, name, false);
}
