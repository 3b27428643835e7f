// Test helper: runs a piece of a test in a child process whose files may
// not grow past a given size, as on a disk that fills up: with SIGXFSZ
// ignored, a write past the limit fails with EFBIG instead of ending the
// process. No root and no special file system are needed. The limit holds
// for the whole process, which is why it only ever applies to a child.
#pragma once

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

// Runs `body` in a forked child under the limit. The body answers "" when
// its checks held, else what went wrong; that text comes back here, or a
// note that the child did not end normally. The parent waits for the child
// to end, with only a generous hang guard.
inline std::string RunWithFileSizeLimit(uint64_t limit, const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t child = fork();
  if (child < 0) return std::string("fork: ") + std::strerror(errno);
  if (child == 0) {
    close(channel[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    std::string report = setrlimit(RLIMIT_FSIZE, &size) == 0 ? body() : "setrlimit failed";
    // A pipe is no regular file: the limit does not cut the report.
    for (size_t sent = 0; sent < report.size();) {
      const ssize_t n = write(channel[1], report.data() + sent, report.size() - sent);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  // The report ends when the child closes its end of the pipe, that is when
  // it exits; the deadline only stops a hang.
  std::string report;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool hung = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{channel[0], POLLIN, 0};
    const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      hung = polled == 0;
      break;
    }
    char piece[512];
    const ssize_t n = read(channel[0], piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    report.append(piece, static_cast<size_t>(n));
  }
  close(channel[0]);
  if (hung) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (hung) return "the child hung";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child ended abnormally (status " + std::to_string(status) + ")" + (report.empty() ? "" : ": " + report);
  return report;
}

// The names in a directory, sorted: what a test compares to see that no
// temporary file was left behind.
inline std::vector<std::string> DirectoryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// What a write cut short by the limit must show in the child: the call
// answered false, and an error record names the file and the reason (the
// text of EFBIG, as a full disk gives ENOSPC's). "" when it did.
inline std::string CheckCutWriteReported(bool answer, const TLogCapture& log, const std::filesystem::path& file,
                                         int error = EFBIG) {
  if (answer) return "the cut write answered true";
  const std::string reason = std::strerror(error);
  for (const TLogRecord& record : log.Records())
    if (record.level == LOG_ERROR && record.text.find(file.string()) != std::string::npos &&
        record.text.find(reason) != std::string::npos)
      return "";
  std::string logged;
  for (const TLogRecord& record : log.Records()) logged += "\n  " + record.text;
  return "no error names " + file.string() + " and \"" + reason + "\"; the log:" + logged;
}

// Where a limit cuts a new file of `size` bytes: in its first bytes, in its
// middle, in the last bytes that a stream still holds in its buffer when the
// writer finishes, one byte short; and exactly at its size, which cuts
// nothing.
struct TCutPoint {
  const char* where;
  uint64_t limit;
  bool fits;
};

inline std::vector<TCutPoint> CutPoints(uint64_t size) {
  return {{"in the first bytes", 4, false},
          {"in the middle", size / 2, false},
          {"in the last buffered bytes", size - 30, false},
          {"one byte short", size - 1, false},
          {"exactly at the end", size, true}};
}

// The whole check of a writer that replaces `target`: `write` writes the new
// file and answers whether it did. Run once without a limit over `old`, it
// shows the new file and what else a write leaves (a backup, say). Then,
// with `old` in the target's place again, under each cut point: a cut write
// answers false and logs the file and the reason, and leaves the old file
// byte for byte and the directory as it was; a write that fits replaces the
// old file with the new one, as the first write did.
inline void ExpectCutWritesKeepTheOldFile(const std::filesystem::path& target, const std::vector<uint8_t>& old,
                                          const std::function<bool()>& write) {
  WriteBytes(target, old);
  ASSERT_TRUE(write()) << "the write without a limit";
  const std::vector<uint8_t> written = ReadBytes(target);
  const std::vector<std::string> namesAfterWrite = DirectoryNames(target.parent_path());
  ASSERT_GT(written.size(), 64u);
  ASSERT_NE(written, old);
  for (const TCutPoint& cut : CutPoints(written.size())) {
    SCOPED_TRACE(std::string(cut.where) + ", limit " + std::to_string(cut.limit));
    WriteBytes(target, old);
    const std::vector<std::string> before = DirectoryNames(target.parent_path());
    const std::string report = RunWithFileSizeLimit(cut.limit, [&]() -> std::string {
      TLogCapture log;
      const bool answer = write();
      if (cut.fits) return answer ? "" : "a write that fits answered false";
      return CheckCutWriteReported(answer, log, target);
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadBytes(target), cut.fits ? written : old);
    EXPECT_EQ(DirectoryNames(target.parent_path()), cut.fits ? namesAfterWrite : before) << "a temporary file was left";
  }
}
