// Test helper: the peak memory that a piece of work takes, measured in a
// child process of its own as the growth of its resident set's high-water
// mark over what it held when the work began.
#pragma once

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "testsupport/sanitized.h"

namespace peak_memory_detail {
// A "kB" field of the process's status; -1 when there is none.
inline int64_t StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
  return -1;
}
}  // namespace peak_memory_detail

// Why a peak says nothing of the work in this build, or null when it does:
// every test that bounds a peak skips with it. The sanitizers' redzones,
// quarantine of freed blocks and shadow memory swell the peak by more than
// any bound a test sets for the work.
inline const char* PeakMemoryUnmeasurable() {
  return kSanitized ? "a peak of memory under a sanitizer measures the sanitizer's own memory" : nullptr;
}

// Runs `work` in a forked child and answers by how many bytes the child's
// peak resident set grew while it ran; -1 when `work` answered false, the
// child died, or the peak could not be read.
inline int64_t PeakGrowthInChild(const std::function<bool()>& work) {
  using peak_memory_detail::StatusKiB;
  int ends[2];
  if (pipe(ends) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(ends[0]);
    // The memory the parent freed but kept stays resident in the child:
    // work that reused it would not grow the resident set. Given back
    // first, what the work takes shows.
    malloc_trim(0);
    // Sets the high-water mark to what the child holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t before = StatusKiB("VmRSS:");
    const bool done = work();
    const int64_t peak = StatusKiB("VmHWM:");
    const int64_t growth = done && before >= 0 && peak >= 0 ? (peak - before) * 1024 : -1;
    const bool sent = write(ends[1], &growth, sizeof growth) == sizeof growth;
    _exit(sent ? 0 : 1);
  }
  close(ends[1]);
  int64_t growth = -1;
  if (read(ends[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? growth : -1;
}
