// The single-instance lock: an advisory lock on a file in the user's runtime
// directory, held for as long as the object lives. The file is created
// without following a link, so a link planted under its name cannot make the
// player create or lock a file elsewhere.
#pragma once

#include <string>

namespace platform {

class TInstanceLock {
 public:
  enum class TResult { kAcquired, kHeldElsewhere, kFailed };

  TInstanceLock() = default;
  // Releases the lock. The file stays: removing it could let a second
  // process lock a new file while a third still holds the old one.
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // Opens (creating when missing) the file at path and tries to lock it
  // without waiting. kFailed leaves errno's text in ErrorText().
  TResult Acquire(const std::string& path);
  bool IsHeld() const { return fd_ >= 0; }
  const std::string& ErrorText() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

// The user's runtime directory: $XDG_RUNTIME_DIR when it names a directory of
// this user that nobody else may enter; otherwise a private directory
// "ksplayer-<uid>" in the temporary directory, made on first use and checked
// the same way. Empty when neither can be had. No trailing "/".
std::string GetUserRuntimeDirectory();

}  // namespace platform
