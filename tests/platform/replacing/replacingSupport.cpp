/*
 * Helpers for the replacing-write tests that drive platform::TReplacingFile through Create, an
 * optional KeepBackup, a write, and Commit or Discard, turning its outcomes into small integers a
 * child process can exit with. Other helpers build fixtures (files with a given owner and mode,
 * abandoned temporaries, noted unfinished files) and read results back (text, access). Two run
 * work in forked children: one holds a file open as nobody and syncs with the parent over two
 * pipes, and the other mounts a tmpfs over /proc in a mount namespace of its own.
 */
#include "replacingSupport.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

// A missing or unreadable file leaves the stream failed, so the answer is an empty string rather
// than an error.
std::string Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int ReplaceWith(const std::string& target, const char* text, bool backup) {
  platform::TReplacingFile replacement;
  int error = 0;
  platform::TReplaceStep step = platform::TReplaceStep::kWrite;
  std::FILE* stream = replacement.Create(target, 0666, error, step);
  // Only a refusal at kResolve passes its errno through; any other Create failure collapses to
  // 250, e.g. a failing fchmod at the start answers 250, not EIO.
  if (stream == nullptr) return step == platform::TReplaceStep::kResolve ? error : kRefusedAtCreate;
  if (backup) replacement.KeepBackup();
  std::fputs(text, stream);
  // 254 tells a Commit failure apart from kRefusedAtCreate; only a successful Commit reaches
  // BackupError.
  if (replacement.Commit(stream, step) != 0) return 254;
  return replacement.BackupError();
}

int ReplaceKeepingABackup(platform::TReplacingFile& replacement, const std::string& target, const char* text) {
  int error = 0;
  platform::TReplaceStep step = platform::TReplaceStep::kWrite;
  std::FILE* stream = replacement.Create(target, 0666, error, step);
  if (stream == nullptr) return error;
  replacement.KeepBackup();
  std::fputs(text, stream);
  return replacement.Commit(stream, step);
}

// _Exit skips destructors and atexit handlers, so only what RemoveUnfinishedFiles removed is gone;
// the 20 ms sleep lets the detached thread start before the caller goes on.
void EndFromAnotherThread() {
  std::thread([] {
    platform::RemoveUnfinishedFiles();
    std::_Exit(128 + SIGTERM);
  }).detach();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

std::unique_ptr<platform::TUnfinishedFile[]> NoteOtherFiles(int directory, int count) {
  auto notes = std::make_unique<platform::TUnfinishedFile[]>(static_cast<size_t>(count));
  for (int other = 0; other < count; ++other) {
    const std::string name = "other" + std::to_string(other);
    // Each note is reserved before its file is created with O_EXCL and marked Created only
    // afterwards, in the order a write under way follows.
    notes[other].Reserve(directory, name);
    ::close(::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    notes[other].Created();
  }
  return notes;
}

void MakeFile(const std::filesystem::path& path, const char* text, uid_t owner, gid_t group, mode_t mode) {
  std::ofstream(path) << text;
  ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

TBegunReplacement::TBegunReplacement(const TAcl& access) {
  std::ofstream(target) << "old";
  // aclSet is true only when SetAcl answered 0; the file is written first so the ACL has something
  // to land on and Create sees an existing target.
  if (!access.empty()) aclSet = SetAcl(target, kAccessAclAttribute, access) == 0;
  stream = replacement.Create(target.string(), 0666, error, step);
}

std::filesystem::path AbandonedTemporaryOf(const std::filesystem::path& target) {
  platform::TReplacingFile replacement;
  int error = 0;
  platform::TReplaceStep step = platform::TReplaceStep::kWrite;
  std::FILE* stream = replacement.Create(target.string(), 0666, error, step);
  if (stream == nullptr) return {};
  const std::filesystem::path temporary = replacement.TemporaryPath();
  replacement.Discard(stream);
  // Rewriting the path after Discard puts a file back at exactly the name the rule chose; an empty
  // path means Create failed.
  std::ofstream(temporary) << "abandoned";
  return temporary;
}

std::ostream& operator<<(std::ostream& out, const TFileAccess& access) {
  out << "owner " << access.owner << ", group " << access.group << ", mode " << std::oct << access.mode << ", ACL"
      << std::hex;
  // Each byte prints as two hex digits, high nibble then low: byte 0x2a gives " 2a".
  for (const char byte : access.acl) out << " " << (static_cast<unsigned char>(byte) >> 4) << (byte & 0xf);
  return out << std::dec;
}

TFileAccess AccessOf(const std::filesystem::path& file) {
  struct stat status {};
  // A failed lstat yields a zeroed access with an empty ACL; the mode keeps permission, set-id and
  // sticky bits only.
  if (::lstat(file.c_str(), &status) != 0) return {};
  return {status.st_uid, status.st_gid, status.st_mode & 07777, AclAttribute(file, kAccessAclAttribute)};
}

int WhileNobodyHolds(const std::filesystem::path& file, const std::function<bool(int fd)>& take,
                     const std::function<int(const std::function<void()>& letGo)>& body, bool& held) {
  int taken[2], done[2];
  held = false;
  if (::pipe(taken) != 0) return -1;
  if (::pipe(done) != 0) {
    ::close(taken[0]);
    ::close(taken[1]);
    return -1;
  }
  const pid_t holder = ::fork();
  if (holder == 0) {
    char byte = '-';
    int fd = -1;
    // The group is dropped before the user, since once the uid is nobody setresgid would be
    // refused.
    if (::setresgid(kNoGroupGid, kNoGroupGid, kNoGroupGid) == 0 &&
        ::setresuid(kNobodyUid, kNobodyUid, kNobodyUid) == 0) {
      fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0 && take(fd)) byte = 'h';
    }
    (void)!::write(taken[1], &byte, 1);
    // 'l': let go, and say so; anything else: the body is done.
    while (::read(done[0], &byte, 1) == 1 && byte == 'l') {
      if (fd >= 0) ::close(fd);
      fd = -1;
      (void)!::write(taken[1], "g", 1);
    }
    ::_exit(0);
  }
  char byte = '-';
  // If fork failed, byte stays '-', so held is false and body never runs.
  if (holder > 0) (void)!::read(taken[0], &byte, 1);
  held = byte == 'h';
  const auto letGo = [&] {
    char gone = '-';
    if (::write(done[1], "l", 1) == 1) (void)!::read(taken[0], &gone, 1);
  };
  const int answer = held ? body(letGo) : -1;
  (void)!::write(done[1], "x", 1);
  if (holder > 0) ::waitpid(holder, nullptr, 0);
  for (const int fd : {taken[0], taken[1], done[0], done[1]}) ::close(fd);
  return answer;
}

int WhileNobodyHolds(const std::filesystem::path& file, const std::function<bool(int fd)>& take,
                     const std::function<int()>& body, bool& held) {
  return WhileNobodyHolds(file, take, [&](const std::function<void()>&) { return body(); }, held);
}

bool KernelReadsAListByName() {
  constexpr long kGetxattrat = 464;  // x86-64's, which older C library headers do not name
  struct {
    uint64_t value;
    uint32_t size, flags;
  } arguments{0, 0, 0};
  // ENOSYS means the call is unknown; any other outcome, even an error for the missing attribute,
  // shows the kernel has it.
  return ::syscall(kGetxattrat, AT_FDCWD, ".", 0, "user.none", &arguments, sizeof arguments) == 0 ||
         errno != ENOSYS;
}

int RunWithoutProc(const std::function<void()>& fill, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Making / recursively private keeps the tmpfs over /proc from propagating back to the
    // parent's mounts.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, "mode=0755") != 0)
      ::_exit(kNoMountNamespace);
    fill();
    ::_exit(body() & 0xff);
  }
  int status = 0;
  // waitpid is retried on EINTR; a child ended by a signal answers -1.
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
