// Test helper for code that must never wait on a FIFO. Opening one for
// reading waits for a writer; should the call under test still wait after a
// generous deadline (a hang guard, not a measure of time), the helper opens
// the FIFO itself, read-write, which Linux never makes wait and which counts
// as the writer the call waits for, then closes it so that a read sees the
// end: the call returns and the test fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

inline bool ReturnsWithoutWaiting(const std::function<void()>& call, const std::filesystem::path& fifo) {
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready) return true;
  // Closed at once: a read that waits for the end must see it.
  const int writer = ::open(fifo.c_str(), O_RDWR);
  if (writer >= 0) ::close(writer);
  done.wait();
  return false;
}

// Whether no writer can put a byte into the FIFO now: one that writes to it
// waits (its reader stopped reading). False when it has no reader.
inline bool IsFifoFull(const std::filesystem::path& fifo) {
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer < 0) return false;
  pollfd room{writer, POLLOUT, 0};
  const bool full = poll(&room, 1, 0) == 0;
  ::close(writer);
  return full;
}
