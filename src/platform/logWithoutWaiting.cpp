// The spare descriptor is re-pointed with dup3, which swaps what a number
// refers to in one step, so a reader on another thread never sees a closed
// or reused number. Pipes, FIFOs and terminals are opened anew, non-blocking,
// through /proc: setting O_NONBLOCK on the descriptor itself would change the
// open file description it shares with the stuck writer and, for a standard
// error inherited from a shell, with the shell as well.
#include "platform/logWithoutWaiting.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

std::atomic<int> theSpare{-1};
std::atomic<bool> theSpareFollowsLog{false};

// A reader that went away between the opening and the write would raise
// SIGPIPE, whose default action ends the process at once by the signal.
ssize_t WriteWithoutSigpipe(int descriptor, std::string_view bytes) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
  if (written < 0 && errno == EPIPE) {
    const timespec none{};
    sigtimedwait(&pipeSignal, nullptr, &none);  // the one this write raised
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return written;
}

// "/proc/self/fd/N", built without allocating: the crash handler writes
// through here.
constexpr size_t kProcDescriptorPathSize = 32;
void ProcDescriptorPath(int descriptor, char (&path)[kProcDescriptorPathSize]) {
  static constexpr char kPrefix[] = "/proc/self/fd/";
  char digits[12];
  size_t count = 0;
  unsigned value = static_cast<unsigned>(descriptor);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  std::memcpy(path, kPrefix, sizeof kPrefix - 1);
  size_t length = sizeof kPrefix - 1;
  while (count > 0) path[length++] = digits[--count];
  path[length] = '\0';
}

}  // namespace

void FollowLogDescriptor(int descriptor) {
  if (descriptor < 0) {
    theSpareFollowsLog = false;
    return;
  }
  int spare = theSpare.load();
  if (spare < 0) {
    spare = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (spare < 0) return;
    theSpare = spare;
  } else if (spare != descriptor && ::dup3(descriptor, spare, O_CLOEXEC) < 0) {
    theSpareFollowsLog = false;
    return;
  }
  theSpareFollowsLog = true;
}

bool WriteToLogWithoutWaiting(std::string_view bytes) {
  const int spare = theSpare.load();
  if (spare < 0 || !theSpareFollowsLog.load() || bytes.empty()) return false;
  struct stat status {};
  if (::fstat(spare, &status) != 0) return false;
  if (S_ISREG(status.st_mode)) return WriteWithoutSigpipe(spare, bytes) > 0;
  if (S_ISSOCK(status.st_mode)) return ::send(spare, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0;
  // A FIFO without a reader does not open (ENXIO): nobody would read the line.
  char reopened[kProcDescriptorPathSize];
  ProcDescriptorPath(spare, reopened);
  const int descriptor = ::open(reopened, O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool written = WriteWithoutSigpipe(descriptor, bytes) > 0;
  ::close(descriptor);
  return written;
}

}  // namespace platform
