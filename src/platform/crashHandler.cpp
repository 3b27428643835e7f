// Signal handler on an alternate stack, and the text report with glibc's
// backtrace functions.
#include "platform/crashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr int kCoveredSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Room for the handler's own frames plus the report's formatting and the
// logging the callback does.
constexpr size_t kAlternateStackBytes = 256 * 1024;
constexpr int kMaxFrames = 64;
// A callback stuck on a lock the failing code held must not hang the process:
// the alarm's default action ends it.
constexpr unsigned kCallbackTimeLimitSeconds = 10;

std::atomic<TCrashCallback> theCallback{nullptr};
alignas(16) char theAlternateStack[kAlternateStackBytes];

void OnCrashSignal(int signalNumber, siginfo_t* info, void*) {
  // The report is made once, whatever fails inside it: from here on every
  // covered signal has its default action. A callback that fails (a log
  // line it cannot allocate ends in abort(), which unblocks SIGABRT) then
  // ends the process instead of entering the handler again, report after
  // report, until the handler's own stack runs out.
  for (int covered : kCoveredSignals) signal(covered, SIG_DFL);
  alarm(kCallbackTimeLimitSeconds);
  // A signal sent by kill() carries no faulting address.
  const bool fault = info && info->si_code > 0;
  if (TCrashCallback callback = theCallback.load()) callback(signalNumber, fault ? info->si_addr : nullptr);
  // The default action follows once the handler returns: it ends the process
  // for a fault and for a signal sent from outside alike.
  raise(signalNumber);
}

bool WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, text, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool InstallCrashHandler(TCrashCallback callback) {
  theCallback.store(callback);
  // The first backtrace loads the unwinder, which allocates; do it now and
  // not inside the handler.
  void* frames[4];
  backtrace(frames, 4);

  stack_t stack{};
  stack.ss_sp = theAlternateStack;
  stack.ss_size = sizeof theAlternateStack;
  if (sigaltstack(&stack, nullptr) != 0) return false;

  struct sigaction action {};
  action.sa_sigaction = OnCrashSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int covered : kCoveredSignals) sigaddset(&action.sa_mask, covered);
  for (int covered : kCoveredSignals)
    if (sigaction(covered, &action, nullptr) != 0) return false;
  return true;
}

const char* CrashSignalName(int signalNumber) {
  switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

int WriteCrashReport(const char* path, const char* text, bool& created) {
  created = false;
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  created = true;
  static const char kHeading[] = "Backtrace:\n";
  bool ok = WriteAll(fd, text, std::strlen(text)) && WriteAll(fd, kHeading, sizeof kHeading - 1);
  if (ok) {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
  }
  const int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) return errno;
  return error;
}

}  // namespace platform
