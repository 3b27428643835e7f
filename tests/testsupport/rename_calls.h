// Test helper: what the test programs' renameat and renameat2 do besides the
// kernel's call, which the C library offers no other place for. The calls
// themselves are defined once per test program (tests/platform:
// renameCalls.cpp) and go on to the kernel unless a hook below says
// otherwise.
#pragma once

#include <functional>

struct TRenameCalls {
  // Right before each rename, with the name that it is to take.
  static inline std::function<void(const char* to)> before;
  // Right after each rename, with its answer.
  static inline std::function<void(int result)> after;
  // While not 0, each renameat2 fails with this errno, as a kernel, a file
  // system or a sandbox's filter that does not know its flags answers.
  static inline int renameat2Refusal = 0;
  // While not 0, each renameat2 that exchanges two names fails with this
  // errno, before `before` is told (nothing is about to take a name), as a
  // file system that cannot exchange names answers (EINVAL: NFS, exFAT,
  // many FUSE file systems).
  static inline int exchangeRefusal = 0;
};
