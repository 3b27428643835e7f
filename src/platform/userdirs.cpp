// POSIX implementations of the directory services.
#include "platform/userdirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

// getenv's pointer is copied at once into a string. An unset variable and one set to the empty
// string both give "", so callers cannot tell the two apart.
std::string GetEnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string GetHomeDirectory() {
  std::string home = GetEnvironmentText("HOME");
  if (!home.empty()) return home;
  // $HOME wins even when it differs from the password entry. When sysconf answers -1 (no fixed
  // limit), a 16384-byte buffer is used instead.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // getpwuid_r answers 0 with a null result when the uid has no entry, so the result is checked as
  // well as the return value, and so is pw_dir.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
    return result->pw_dir;
  return {};
}

std::string GetLoginName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // The order here is the reverse of GetHomeDirectory: the database comes first, and an empty
  // pw_name falls through to the environment.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name &&
      result->pw_name[0] != '\0')
    return result->pw_name;
  for (const char* variable : {"LOGNAME", "USER"}) {
    std::string name = GetEnvironmentText(variable);
    if (!name.empty()) return name;
  }
  // The last resort gives, for example, "1000" for uid 1000, so the answer is never empty.
  return std::to_string(getuid());
}

std::string GetExecutableDirectory() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink writes no terminator, and a length that fills all 4096 bytes may be a cut path, so it
  // is refused. "/opt/g/player" gives "/opt/g", and "/player" gives "/".
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  std::string path(buffer.data(), static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsExistingDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectoryTree(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  // The search starts at 1 so that the leading slash of an absolute path yields no empty level.
  // For "/a/b" the loop tries "/a", then substr(0, npos) = "/a/b", then stops. A plain file in the
  // way also fails with EEXIST, which the final check catches.
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string level = path.substr(0, at);
    if (!level.empty() && mkdir(level.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  return IsExistingDirectory(path);
}

std::string CreatePrivateDirectory(const std::string& base, const std::string& prefix) {
  std::string pattern = base;
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  pattern += prefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp needs a writable, terminated buffer: it replaces the six X's in place and creates the
  // directory with mode 0700.
  if (!mkdtemp(buffer.data())) return {};
  return std::string(buffer.data());
}
