// The process-wide log state and the two standard targets.
#include "baselib/log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "baselib/logErrorHold.h"
#include "platform/fileTruncate.h"
#include "platform/logWithoutWaiting.h"

namespace {

struct LogState {
  LogState() { platform::FollowLogDescriptor(target->Descriptor()); }
  std::mutex mutex;
  std::unique_ptr<TLogTarget> target = std::make_unique<TLogStderrTarget>();
  std::function<void(const std::string&)> fatalHandler;
};

LogState& State() {
  static LogState state;  // built on first use, so static set-up may log
  return state;
}

// Everything is written until the shell sets a filter ("ll" / "LogLevel").
std::atomic<int> g_maxLevel{10000};

thread_local bool t_neverWait = false;
thread_local TLogErrorHold* t_errorHold = nullptr;

}  // namespace

std::string FormatLogLine(const TLogRecord& record) {
  std::time_t seconds = static_cast<std::time_t>(record.timeMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d: ", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(record.timeMs % 1000));
  std::string line = stamp;
  if (record.level <= LOG_ERROR)
    line += "Error: ";
  else if (record.level == LOG_WARNING)
    line += "Warning: ";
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

void WriteRecord(const TLogRecord& record) {
  if (t_neverWait) {
    platform::WriteToLogWithoutWaiting(FormatLogLine(record) + "\n");
    if (record.level == LOG_FATAL) std::abort();
    return;
  }

  std::function<void(const std::string&)> fatal;
  {
    std::lock_guard lock(State().mutex);
    State().target->Write(record);
    if (record.level == LOG_FATAL) {
      State().target->Flush();
      fatal = State().fatalHandler;
    }
  }
  if (record.level == LOG_FATAL) {
    if (fatal)
      fatal(record.text);
    else
      std::fprintf(stderr, "Fatal Error: %s\n", record.text.c_str());
    std::abort();
  }
}

}  // namespace

TLogErrorHold::TLogErrorHold() : outer_(t_errorHold) { t_errorHold = this; }

TLogErrorHold::~TLogErrorHold() {
  t_errorHold = outer_;
  for (TLogRecord& record : held_)
    if (!Hold(record)) WriteRecord(record);
}

bool TLogErrorHold::Hold(TLogRecord& record) {
  if (record.level != LOG_ERROR || !t_errorHold) return false;
  t_errorHold->held_.push_back(std::move(record));
  return true;
}

std::string TLogErrorHold::TakeReason() {
  std::string reason = held_.empty() ? std::string() : std::move(held_.front().text);
  held_.clear();
  return reason;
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
  std::lock_guard lock(State().mutex);
  State().fatalHandler = std::move(handler);
}

void WriteV(int level, const char* file, int line, const char* function, const char* format, va_list args) {
  if (level > GetMaxLevel() && level != LOG_FATAL) return;
  TLogRecord record;
  record.level = level;
  record.file = file;
  record.line = line;
  record.function = function;
  record.thread = std::this_thread::get_id();
  record.timeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  va_list copy;
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (size > 0) {
    record.text.resize(static_cast<size_t>(size));
    std::vsnprintf(record.text.data(), record.text.size() + 1, format, args);
  }

  if (!TLogErrorHold::Hold(record)) WriteRecord(record);
}

void Write(int level, const char* file, int line, const char* function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(level, file, line, function, format, args);
  va_end(args);
}

}  // namespace Log
