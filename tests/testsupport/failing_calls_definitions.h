// Test helper: the calls that failing_calls.h names, for a whole test
// program. Include it in one source file of the program only.
#pragma once

#include "testsupport/failing_calls.h"

// Goes to the kernel through syscall rather than the C library's fchown, since this definition
// takes that name for the whole program and calling it would call itself; TCallWatch::Make first
// answers -1 with TFailingCall's errno when "fchown" is to fail.
extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept {
  return TCallWatch::Make("fchown", [&] { return static_cast<int>(::syscall(SYS_fchown, fd, owner, group)); });
}

// Same path as fchown: a failing call never reaches the kernel and the watch is not told of it.
extern "C" int fchmod(int fd, mode_t mode) noexcept {
  return TCallWatch::Make("fchmod", [&] { return static_cast<int>(::syscall(SYS_fchmod, fd, mode)); });
}

// Make's result type follows the lambda's, so a failing call answers -1 as ssize_t.
extern "C" ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
  return TCallWatch::Make("fgetxattr",
                          [&] { return static_cast<ssize_t>(::syscall(SYS_fgetxattr, fd, name, value, size)); });
}

// Takes a path, not a descriptor; the errno that the kernel set survives the watch's after-call.
extern "C" ssize_t getxattr(const char* path, const char* name, void* value, size_t size) noexcept {
  return TCallWatch::Make("getxattr", [&] { return static_cast<ssize_t>(::syscall(SYS_getxattr, path, name, value, size)); });
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
  return TCallWatch::Make("fsetxattr",
                          [&] { return static_cast<int>(::syscall(SYS_fsetxattr, fd, name, value, size, flags)); });
}

// A watch sees "fremovexattr" before and after the kernel answers, whatever that answer is.
extern "C" int fremovexattr(int fd, const char* name) noexcept {
  return TCallWatch::Make("fremovexattr", [&] { return static_cast<int>(::syscall(SYS_fremovexattr, fd, name)); });
}
