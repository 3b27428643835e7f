// The process-wide log state and the two standard targets.
#include "baselib/log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>

#include "baselib/logErrorHold.h"
#include "baselib/logRepeatLimit.h"
#include "platform/fileTruncate.h"
#include "platform/logWithoutWaiting.h"

namespace {

using TFatalHandler = std::function<void(const std::string&)>;

struct LogState {
  LogState() { platform::FollowLogDescriptor(target->Descriptor()); }
  std::mutex mutex;
  std::unique_ptr<TLogTarget> target = std::make_unique<TLogStderrTarget>();
  // Shared, so that the fatal path takes it without copying what it holds:
  // that path may find no memory.
  std::shared_ptr<const TFatalHandler> fatalHandler;
};

LogState& State() {
  static LogState state;  // built on first use, so static set-up may log
  return state;
}

// Everything is written until the shell sets a filter ("ll" / "LogLevel").
std::atomic<int> g_maxLevel{10000};

thread_local bool t_neverWait = false;
thread_local TLogErrorHold* t_errorHold = nullptr;

// A line's start, "12:34:56.789: Error: ", worded into the caller's buffer:
// the fatal line that finds no memory is worded with it too.
constexpr size_t kLineStartSize = 48;
void WordLineStart(int level, long long timeMs, char (&start)[kLineStartSize]) {
  std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  const char* prefix = level <= LOG_ERROR ? "Error: " : level == LOG_WARNING ? "Warning: " : "";
  std::snprintf(start, sizeof start, "%02d:%02d:%02d.%03d: %s", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(timeMs % 1000), prefix);
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string FormatLogLine(const TLogRecord& record) {
  char start[kLineStartSize];
  WordLineStart(record.level, record.timeMs, start);
  std::string line = start;
  line += record.text;
  return line;
}

namespace {

// One record, one fwrite: the line reaches the stream whole even where others
// write to the same stream (standard error).
void WriteLogLine(std::FILE* stream, const TLogRecord& record) {
  std::string line = FormatLogLine(record);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stream);
}

}  // namespace

std::unique_ptr<TLogFileTarget> TLogFileTarget::Open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return nullptr;
  return std::unique_ptr<TLogFileTarget>(new TLogFileTarget(file, path));
}

TLogFileTarget::TLogFileTarget(std::FILE* file, std::string path)
    : file_(file), descriptor_(fileno(file)), path_(std::move(path)) {}

TLogFileTarget::~TLogFileTarget() { std::fclose(file_); }

void TLogFileTarget::Write(const TLogRecord& record) {
  WriteLogLine(file_, record);
  // Every line reaches the file at once, not when the buffer fills: the log
  // is read while the game runs, and after it hung or was killed. That is
  // one write per line, a few microseconds (bench/logFile_bench.cpp), and
  // most frames write no line at all.
  std::fflush(file_);
}

void TLogFileTarget::Flush() { std::fflush(file_); }

bool TLogFileTarget::Truncate() { return TruncateOpenFile(file_); }

void TLogStderrTarget::Write(const TLogRecord& record) { WriteLogLine(stderr, record); }

int TLogStderrTarget::Descriptor() const { return fileno(stderr); }

namespace {

// The end after a fatal line is written: the fatal handler's, or standard
// error's line. Takes no memory of its own.
[[noreturn]] void EndAfterFatalLine(const std::string& text) {
  // Such a thread waits for nobody, the log's lock included.
  if (t_neverWait) std::abort();
  std::shared_ptr<const TFatalHandler> fatal;
  {
    std::lock_guard lock(State().mutex);
    fatal = State().fatalHandler;
  }
  if (fatal)
    (*fatal)(text);
  else
    std::fprintf(stderr, "Fatal Error: %s\n", text.c_str());
  std::abort();
}

void WriteRecordOrThrow(const TLogRecord& record) {
  // The program ends after a fatal record: what the holds keep goes first.
  if (record.level == LOG_FATAL) TLogErrorHold::WriteAllHeld();
  if (t_neverWait) {
    platform::WriteToLogWithoutWaiting(FormatLogLine(record) + "\n");
  } else {
    std::lock_guard lock(State().mutex);
    State().target->Write(record);
    if (record.level == LOG_FATAL) State().target->Flush();
  }
  if (record.level == LOG_FATAL) EndAfterFatalLine(record.text);
}

// Never throws: a hold writes what it kept as it ends, a load refused for
// want of memory among them, where a throw would end the program. A line
// that finds no memory to be worded in is lost, and the program goes on;
// a fatal one ends it all the same.
void WriteRecord(const TLogRecord& record) noexcept {
  try {
    WriteRecordOrThrow(record);
  } catch (const std::bad_alloc&) {
    if (record.level != LOG_FATAL) return;
    std::fprintf(stderr, "Fatal Error: %s\n", record.text.c_str());
    std::abort();
  }
}

}  // namespace

// One error record that a hold keeps, with its line as the log writes it,
// formatted when it was held: the crash handler writes that line as it
// stands, where formatting is not safe.
struct TLogHeldRecord {
  TLogRecord record;
  std::string line;
  std::atomic<TLogHeldRecord*> next{nullptr};
};

namespace {

// The records that the calling thread's holds keep, oldest first, in one
// chain that owns them: an inner hold's are its end, so when it ends
// without taking them they are where the hold around it keeps its own. A
// record is linked only once it is whole and unlinked before it is freed,
// so the crash handler, which may stop the thread at any instruction,
// walks whole records.
class THeldChain {
 public:
  TLogHeldRecord* Last() const { return last_; }

  void Append(std::unique_ptr<TLogHeldRecord> record) {
    TLogHeldRecord* linked = record.release();
    LinkAfter(last_).store(linked, std::memory_order_release);
    last_ = linked;
  }

  // The first record after `record` (after none: the first of all).
  TLogHeldRecord* FirstAfter(TLogHeldRecord* record) { return LinkAfter(record).load(std::memory_order_relaxed); }

  void DropAfter(TLogHeldRecord* record) {
    TLogHeldRecord* dropped = LinkAfter(record).exchange(nullptr, std::memory_order_release);
    last_ = record;
    while (dropped) {
      std::unique_ptr<TLogHeldRecord> freed(dropped);
      dropped = freed->next.load(std::memory_order_relaxed);
    }
  }

  // Each record is unlinked once it is written: a crash in the middle
  // writes the one being written twice rather than not at all.
  void WriteAfter(TLogHeldRecord* record) {
    std::atomic<TLogHeldRecord*>& link = LinkAfter(record);
    while (TLogHeldRecord* first = link.load(std::memory_order_relaxed)) {
      WriteRecord(first->record);
      std::unique_ptr<TLogHeldRecord> freed(first);
      link.store(freed->next.load(std::memory_order_relaxed), std::memory_order_release);
      if (last_ == first) last_ = record;
    }
  }

  // For the crash handler: reads, allocates nothing.
  template <class TLineSink>
  void ForEachLine(TLineSink sink) const {
    for (const TLogHeldRecord* held = first_.load(std::memory_order_acquire); held;
         held = held->next.load(std::memory_order_acquire))
      sink(std::string_view(held->line));
  }

  // Forgets the records without freeing them: for the crash handler, which
  // must not free.
  void Abandon() {
    first_.store(nullptr, std::memory_order_release);
    last_ = nullptr;
  }

 private:
  std::atomic<TLogHeldRecord*>& LinkAfter(TLogHeldRecord* record) { return record ? record->next : first_; }

  std::atomic<TLogHeldRecord*> first_{nullptr};
  TLogHeldRecord* last_ = nullptr;
};

// Set up at compile time and never torn down (it is empty whenever no hold
// lives): a thread's first use of it may be in the crash handler, where
// setting up a thread-local object could allocate.
static_assert(std::is_trivially_destructible_v<THeldChain>);
constinit thread_local THeldChain t_held;

}  // namespace

TLogErrorHold::TLogErrorHold() : outer_(t_errorHold), heldBefore_(t_held.Last()) { t_errorHold = this; }

TLogErrorHold::~TLogErrorHold() {
  t_errorHold = outer_;
  // What an inner hold did not take stays in the chain, kept now by the
  // hold around it; the outermost writes it.
  if (!outer_) t_held.WriteAfter(heldBefore_);
}

bool TLogErrorHold::Hold(TLogRecord& record) {
  if (record.level != LOG_ERROR || !t_errorHold) return false;
  auto held = std::make_unique<TLogHeldRecord>();
  held->line = FormatLogLine(record) + '\n';
  held->record = std::move(record);
  t_held.Append(std::move(held));
  return true;
}

std::string TLogErrorHold::TakeReason() {
  TLogHeldRecord* first = t_held.FirstAfter(heldBefore_);
  std::string reason = first ? std::move(first->record.text) : std::string();
  t_held.DropAfter(heldBefore_);
  return reason;
}

void TLogErrorHold::WriteAllHeld() { t_held.WriteAfter(nullptr); }

void TLogErrorHold::WriteHeldAtCrash() {
  t_held.ForEachLine([](std::string_view line) { platform::WriteToLogWithoutWaiting(line); });
  t_held.Abandon();
  t_errorHold = nullptr;
}

namespace Log {

std::unique_ptr<TLogTarget> SetTarget(std::unique_ptr<TLogTarget> target) {
  if (!target) target = std::make_unique<TLogStderrTarget>();
  std::lock_guard lock(State().mutex);
  State().target->Flush();
  std::swap(State().target, target);
  platform::FollowLogDescriptor(State().target->Descriptor());
  return target;
}

void SetMaxLevel(int level) { g_maxLevel.store(level, std::memory_order_relaxed); }
int GetMaxLevel() { return g_maxLevel.load(std::memory_order_relaxed); }

void NeverWaitOnThisThread() { t_neverWait = true; }

void Flush() {
  // Such a thread's records went to the file at once: nothing waits.
  if (t_neverWait) return;
  std::lock_guard lock(State().mutex);
  State().target->Flush();
}

std::string FilePath() {
  std::lock_guard lock(State().mutex);
  return State().target->FilePath();
}

bool TruncateFile() {
  std::lock_guard lock(State().mutex);
  return State().target->Truncate();
}

void SetFatalHandler(std::function<void(const std::string&)> handler) {
  std::shared_ptr<const TFatalHandler> shared;
  if (handler) shared = std::make_shared<const TFatalHandler>(std::move(handler));
  std::lock_guard lock(State().mutex);
  State().fatalHandler = std::move(shared);
}

void WriteFatalWithoutMemory(const std::string& text) noexcept {
  TLogErrorHold::WriteHeldAtCrash();
  char start[kLineStartSize];
  WordLineStart(LOG_FATAL, NowMs(), start);
  // One write, so the line reaches the file whole; a text too long for it
  // is cut, and its line still ends.
  char line[kLineStartSize + 1024];
  const int worded = std::snprintf(line, sizeof line, "%s%s\n", start, text.c_str());
  if (worded > 0) {
    const size_t length = std::min(static_cast<size_t>(worded), sizeof line - 1);
    line[length - 1] = '\n';
    platform::WriteToLogWithoutWaiting(std::string_view(line, length));
  }
  EndAfterFatalLine(text);
}

namespace {

TLogRecord MakeRecord(int level, const char* file, int line, const char* function) {
  TLogRecord record;
  record.level = level;
  record.file = file;
  record.line = line;
  record.function = function;
  record.thread = std::this_thread::get_id();
  record.timeMs = NowMs();
  return record;
}

void Route(TLogRecord& record) {
  if (!TLogErrorHold::Hold(record)) WriteRecord(record);
}

}  // namespace

bool Admits(int level, const TLogKind& kind) {
  if (level > GetMaxLevel() && level != LOG_FATAL) return false;
  return TLogRepeatLimit::AdmitForm(level, kind);
}

void WriteAdmitted(int level, const TLogKind& kind, const char* function, std::string text) {
  if (!TLogRepeatLimit::AdmitText(level, kind, text)) return;
  TLogRecord record = MakeRecord(level, kind.file, kind.line, function);
  record.text = std::move(text);
  Route(record);
}

void WriteV(int level, const char* file, int line, const char* function, const char* format, va_list args) {
  // Passed over before it is formatted where it can be: a file's limit may
  // pass over millions.
  const TLogKind kind{file, line, format};
  if (!Admits(level, kind)) return;
  TLogRecord record = MakeRecord(level, file, line, function);
  va_list copy;
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (size > 0) {
    record.text.resize(static_cast<size_t>(size));
    std::vsnprintf(record.text.data(), record.text.size() + 1, format, args);
  }
  if (!TLogRepeatLimit::AdmitText(level, kind, record.text)) return;
  Route(record);
}

void Write(int level, const char* file, int line, const char* function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(level, file, line, function, format, args);
  va_end(args);
}

}  // namespace Log
