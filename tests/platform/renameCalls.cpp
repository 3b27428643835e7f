// The platform tests' renameat and renameat2 (testsupport/rename_calls.h).
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "testsupport/rename_calls.h"

extern "C" int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) noexcept {
  if (TRenameCalls::before) TRenameCalls::before(to);
  // Goes to the kernel directly, because calling renameat here would resolve to this same function
  // and recurse.
  const int result = static_cast<int>(::syscall(SYS_renameat, fromDirectory, from, toDirectory, to));
  // Saved before the after hook runs, so whatever the hook does to errno, the caller still sees
  // the rename's own error.
  const int error = errno;
  if (TRenameCalls::after) TRenameCalls::after(result);
  errno = error;
  return result;
}

extern "C" int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
                         unsigned flags) noexcept {
  // A refused RENAME_EXCHANGE returns before the before hook runs, while the renameat2Refusal
  // below comes after it, so that hook still sees the destination.
  if ((flags & RENAME_EXCHANGE) != 0 && TRenameCalls::exchangeRefusal != 0) {
    errno = TRenameCalls::exchangeRefusal;
    return -1;
  }
  if (TRenameCalls::before) TRenameCalls::before(to);
  if (TRenameCalls::renameat2Refusal != 0) {
    errno = TRenameCalls::renameat2Refusal;
    return -1;
  }
  const int result = static_cast<int>(::syscall(SYS_renameat2, fromDirectory, from, toDirectory, to, flags));
  const int error = errno;
  if (TRenameCalls::after) TRenameCalls::after(result);
  errno = error;
  return result;
}
