// The program's log: one call per message, carrying level, source place and
// a printf-style text. Records go to one process-wide target (stderr until the
// shell opens "messages.log"); the sound and movie threads log too, so every
// entry point is thread-safe.
#pragma once

#include <cstdarg>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Log levels; a record is written when its level is at most the filter level.
enum TLogLevel : int {
  LOG_FATAL = 0,    // message box "Fatal Error", then the program ends
  LOG_ERROR = 1,
  LOG_WARNING = 2,
  LOG_MESSAGE = 3,  // timings and other notes of the loader
  LOG_INFO = 5,
};

struct TLogRecord {
  int level = LOG_INFO;
  const char* file = "";
  int line = 0;
  const char* function = "";
  std::thread::id thread;
  long long timeMs = 0;  // wall-clock milliseconds since the epoch
  std::string text;
};

// The kind of a record: the place that writes it and the form of its
// text. A repeat limit (logRepeatLimit.h) counts records by their kind (in
// play, by their kind and their text).
struct TLogKind {
  const char* file = "";
  int line = 0;
  const char* format = "";
  bool operator==(const TLogKind&) const = default;
};

// Where records end up. Write is called under the log's lock.
class TLogTarget {
 public:
  virtual ~TLogTarget() = default;
  virtual void Write(const TLogRecord& record) = 0;
  virtual void Flush() {}
  // The file the records go to; empty for a target without one.
  virtual std::string FilePath() const { return {}; }
  // Empties that file, keeping it open; false without a file or on failure.
  virtual bool Truncate() { return false; }
  // The descriptor the records are written through; -1 when there is none.
  virtual int Descriptor() const { return -1; }
};

// The line written for a record: time stamp, "Error: "/"Warning: " prefix, text.
std::string FormatLogLine(const TLogRecord& record);

// A target writing formatted lines to a file opened (truncated) at creation.
class TLogFileTarget : public TLogTarget {
 public:
  // Answers null when the file cannot be opened.
  static std::unique_ptr<TLogFileTarget> Open(const std::string& path);
  ~TLogFileTarget() override;
  void Write(const TLogRecord& record) override;
  void Flush() override;
  std::string FilePath() const override { return path_; }
  // Cuts the file to nothing through the handle it is written through;
  // the next record is the file's first line.
  bool Truncate() override;
  int Descriptor() const override { return descriptor_; }
  const std::string& Path() const { return path_; }

 private:
  TLogFileTarget(std::FILE* file, std::string path);
  std::FILE* file_;
  int descriptor_;
  std::string path_;
};

// A target writing formatted lines to standard error.
class TLogStderrTarget : public TLogTarget {
 public:
  void Write(const TLogRecord& record) override;
  int Descriptor() const override;
};

namespace Log {
// Replaces the active target; answers the previous one. Null restores stderr.
std::unique_ptr<TLogTarget> SetTarget(std::unique_ptr<TLogTarget> target);
// Highest level written; records above it are dropped before formatting.
void SetMaxLevel(int level);
int GetMaxLevel();
void Flush();
// From now on the calling thread never waits for the log: each of its
// records is written at once, as far as the target's file takes bytes now,
// and dropped otherwise; Flush does nothing on it. For the last steps of a
// run, which must not wait on a main thread that may be stuck holding the
// log (in a write to a pipe whose reader stopped reading). Records of such
// a thread reach only a target with a descriptor.
void NeverWaitOnThisThread();
// The active target's file ("" when records go to standard error), and its
// emptying (the debug console's CLEAR LOG); both under the log's lock, so no
// record is half-written around them.
std::string FilePath();
bool TruncateFile();
// Called for fatal records after they are written (the shell shows a message
// box there); the default writes to stderr. The program then ends.
void SetFatalHandler(std::function<void(const std::string& text)> handler);
// A fatal line where memory may be all gone (a way back that must not
// fail): the errors the thread's holds keep, then the line, go straight to
// the target's descriptor (a target without one misses them), worded
// without allocating, and the program ends as after any fatal line. The
// caller words the text while it still has memory.
[[noreturn]] void WriteFatalWithoutMemory(const std::string& text) noexcept;

// The one log call: formats and routes a record.
void Write(int level, const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void WriteV(int level, const char* file, int line, const char* function, const char* format, va_list args);
// For a caller that words a record itself around the form it was given (a
// reader's error line around its message): whether the calling thread
// words a record of that kind and level now. Asked, the record may be
// counted by the thread's repeat limit as written or passed over, so one
// that Admits lets through is worded and handed to WriteAdmitted (which
// may still pass it over, under a limit that tells records by their text),
// and one it does not is worded by nobody.
bool Admits(int level, const TLogKind& kind);
void WriteAdmitted(int level, const TLogKind& kind, const char* function, std::string text);
}  // namespace Log

#define KS_LOG(level, ...) ::Log::Write((level), __FILE__, __LINE__, __func__, __VA_ARGS__)
#define LOG_FATAL_MSG(...) KS_LOG(LOG_FATAL, __VA_ARGS__)
#define LOG_ERR(...) KS_LOG(LOG_ERROR, __VA_ARGS__)
#define LOG_WARN(...) KS_LOG(LOG_WARNING, __VA_ARGS__)
#define LOG_MSG(...) KS_LOG(LOG_MESSAGE, __VA_ARGS__)
#define LOG_INFO_MSG(...) KS_LOG(LOG_INFO, __VA_ARGS__)
// For records that carry a function name other than the calling C++
// function's own: a script command's "CmdSetVolume::Do", a Lua entry's name.
#define KS_LOG_AS(level, function, ...) ::Log::Write((level), __FILE__, __LINE__, (function), __VA_ARGS__)
