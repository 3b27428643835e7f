// Closed standard descriptors are filled with /dev/null, open ones keep what
// they refer to. Each case closes descriptors in a child process of its own.
#include "platform/standardDescriptors.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

// In the child: answers 0 when every one of 0-2 is open afterwards, the
// closed ones on /dev/null and the others on what they were; otherwise 10 +
// the first descriptor that is wrong (standard error may be closed, so the
// status says it).
[[noreturn]] void CloseThenFill(const std::vector<int>& closed) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) std::_Exit(1);
  // The ones left open refer to a pipe, which /dev/null is not.
  for (int descriptor = 0; descriptor <= 2; ++descriptor) ::dup2(pipeEnds[0], descriptor);
  struct stat pipe {}, null {};
  if (::fstat(pipeEnds[0], &pipe) != 0 || ::stat("/dev/null", &null) != 0) std::_Exit(1);
  for (int descriptor : closed) ::close(descriptor);
  if (!platform::OpenNullOnClosedStandardDescriptors()) std::_Exit(2);
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    bool wasClosed = false;
    for (int number : closed) wasClosed = wasClosed || number == descriptor;
    struct stat now {};
    if (::fstat(descriptor, &now) != 0 || !SameFile(now, wasClosed ? null : pipe)) std::_Exit(10 + descriptor);
  }
  std::_Exit(0);
}

TEST(StandardDescriptors, ClosedOnesGetDevNullAndOpenOnesStay) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::vector<int>> cases = {{0, 1, 2}, {1, 2}, {0}, {1}, {0, 2}, {}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    EXPECT_EXIT(CloseThenFill(closed), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
