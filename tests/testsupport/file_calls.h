// Test helper: what the platform tests' fsync, linkat, write, flock and getrandom
// do besides the kernel's call, which the C library offers no other place for.
// The calls themselves are defined once per test program (tests/platform:
// fileCalls.cpp) and go on to the kernel unless a hook below says
// otherwise.
#pragma once

#include <cstddef>
#include <functional>

struct TFileCalls {
  // Stand in for the sync of a directory and of a regular file (`fd`) while
  // set: to see a sync, or to make it fail as a device would.
  static inline std::function<int()> directorySync;
  static inline std::function<int(int fd)> fileSync;
  // Runs right before each linkat, while set, with the name that the link
  // is to take and its flags; an answer other than 0 is the errno that the
  // call then fails with, as a kernel that refuses it would.
  static inline std::function<int(const char* to, int flags)> beforeLink;
  // Runs right before each write(2) that the program itself calls (not the
  // C library's streams, whose writes stay inside it), while set, with the
  // descriptor and the size asked for; an answer other than 0 is the errno
  // that the call then fails with, as a device that is full or failing
  // answers.
  static inline std::function<int(int fd, size_t size)> beforeWrite;
  // Runs right before each flock(2), while set, with the descriptor and the
  // operation; an answer other than 0 is the errno that the call then fails
  // with, as a kernel without room for another lock record answers.
  static inline std::function<int(int fd, int operation)> beforeFlock;
  // While set, the system gives no random numbers, as an old kernel or a
  // sandbox that filters the call gives none.
  static inline bool noRandomNumbers = false;
};
