// Temporary sibling, sync, backup and rename of a saved file.
#include "datastruct/projectFileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "baselib/log.h"
#include "platform/exclusivefile.h"
#include "platform/filesync.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::filesystem::path WithSuffix(const std::filesystem::path& path, const char* suffix) {
  std::filesystem::path result = path;
  result += suffix;
  return result;
}

}  // namespace

bool BackupExistingFile(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::exists(target, error)) return true;
  const std::filesystem::path backup = WithSuffix(target, ".bak");
  std::filesystem::remove(backup, error);
  // A hard link keeps the old content once the target's name is taken by
  // the new file, without copying it; a copy serves where links do not.
  std::filesystem::create_hard_link(target, backup, error);
  if (!error) return true;
  std::filesystem::copy_file(target, backup, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    LOG_ERR("Cannot keep a backup of \"%s\": %s", target.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

bool WriteFileReplacing(const std::filesystem::path& target, const uint8_t* data, uint64_t size, bool keepBackup) {
  std::filesystem::path temporary;
  // Created exclusively, so neither a file an earlier crashed save left
  // behind nor a planted link is ever written through.
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> stream(
      platform::CreateExclusiveFile(target.parent_path(), target.filename().string(), ".tmp", 0666, temporary));
  if (!stream) {
    LOG_ERR("Cannot create a temporary file for \"%s\": %s", target.c_str(), std::strerror(errno ? errno : EIO));
    return false;
  }
  auto fail = [&](const char* step, int code) {
    LOG_ERR("Cannot %s \"%s\": %s", step, target.c_str(), std::strerror(code));
    stream.reset();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  };
  errno = 0;
  if (size && std::fwrite(data, 1, size, stream.get()) != size) return fail("write", errno ? errno : EIO);
  errno = 0;
  if (!SyncFileToDisk(stream.get())) return fail("write", errno ? errno : EIO);
  errno = 0;
  if (std::fclose(stream.release()) != 0) return fail("close", errno ? errno : EIO);
  if (keepBackup && !BackupExistingFile(target)) return fail("back up", EIO);
  std::error_code renameError;
  std::filesystem::rename(temporary, target, renameError);
  if (renameError) return fail("replace", renameError.value());
  return true;
}
