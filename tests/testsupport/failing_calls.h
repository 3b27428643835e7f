// Test helper: makes one of the calls by which a replacing write reads the
// old file's access ACL and gives the new file the old one's owner, group,
// permission and access ACL fail with a chosen errno, as a file system that
// refuses it would; or tells a test of each of those calls, so that it can
// look at the files between two of them or change them. The C library
// offers no other place for either: failing_calls_definitions.h defines
// those calls for the whole program (include it in one source file of a
// test program only), and each goes on to the kernel unless a TFailingCall
// names it.
#pragma once

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

// While this lives, the call `name` ("fchown", "fchmod", "fgetxattr",
// "getxattr", "fsetxattr", "fremovexattr") fails with `error`.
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

enum class TCallMoment { kBefore, kAfter };

// While this lives, `watch` is told of each of those calls that goes to the
// kernel, by name, right before it goes and right after it came back
// (whatever it answered). The calls that `watch` makes itself are not told.
class TCallWatch {
 public:
  explicit TCallWatch(std::function<void(const char* call, TCallMoment moment)> watch) { watch_ = std::move(watch); }
  ~TCallWatch() { watch_ = nullptr; }
  TCallWatch(const TCallWatch&) = delete;
  TCallWatch& operator=(const TCallWatch&) = delete;

  // Makes `call` (the kernel's) unless `name` is to fail, and tells the
  // watch; keeps the call's errno.
  template <typename TCall>
  static auto Make(const char* name, const TCall& call) -> decltype(call()) {
    if (TFailingCall::Fails(name)) return -1;
    Tell(name, TCallMoment::kBefore);
    const auto result = call();
    const int error = errno;
    Tell(name, TCallMoment::kAfter);
    errno = error;
    return result;
  }

 private:
  static void Tell(const char* name, TCallMoment moment) {
    if (!watch_ || telling_) return;
    telling_ = true;
    watch_(name, moment);
    telling_ = false;
  }

  static inline std::function<void(const char*, TCallMoment)> watch_;
  static inline bool telling_ = false;
};
