// Test helper: makes one of the calls by which a replacing write gives the
// new file the old one's owner, group, permission and access ACL fail with
// a chosen errno, as a file system that refuses it would; the C library
// offers no other place to make them fail. Include it in one source file of
// a test program only: it defines those calls for the whole program, and
// each goes on to the kernel unless a TFailingCall names it.
#pragma once

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// While this lives, the call `name` ("fchown", "fchmod", "lgetxattr",
// "fsetxattr", "fremovexattr") fails with `error`.
class TFailingCall {
 public:
  TFailingCall(const char* name, int error) {
    name_ = name;
    error_ = error;
  }
  ~TFailingCall() { name_ = nullptr; }
  TFailingCall(const TFailingCall&) = delete;
  TFailingCall& operator=(const TFailingCall&) = delete;

  // Whether `name` is to fail now; sets errno when it is.
  static bool Fails(const char* name) {
    if (name_ == nullptr || std::strcmp(name, name_) != 0) return false;
    errno = error_;
    return true;
  }

 private:
  static inline const char* name_ = nullptr;
  static inline int error_ = 0;
};

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept {
  return TFailingCall::Fails("fchown") ? -1 : static_cast<int>(::syscall(SYS_fchown, fd, owner, group));
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  return TFailingCall::Fails("fchmod") ? -1 : static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

extern "C" ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) noexcept {
  return TFailingCall::Fails("lgetxattr") ? -1 : ::syscall(SYS_lgetxattr, path, name, value, size);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
  return TFailingCall::Fails("fsetxattr") ? -1 : static_cast<int>(::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}

extern "C" int fremovexattr(int fd, const char* name) noexcept {
  return TFailingCall::Fails("fremovexattr") ? -1 : static_cast<int>(::syscall(SYS_fremovexattr, fd, name));
}
