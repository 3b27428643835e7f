// Saving a project file through TFile's replacing write (a temporary file
// beside the file the name leads to, synced and renamed over it), with a
// backup of the old file on request.
#include "datastruct/projectFileReplace.h"

#include <system_error>

#include "baselib/file.h"
#include "baselib/log.h"

namespace {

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
  // the new file, without copying it; a copy serves where links do not. It
  // links the file the name leads to: a link to a symbolic link would show
  // the new file once the replacement follows that link.
  const std::filesystem::path old = std::filesystem::canonical(target, error);
  if (!error) std::filesystem::create_hard_link(old, backup, error);
  if (!error) return true;
  std::filesystem::copy_file(target, backup, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    LOG_ERR("Cannot keep a backup of \"%s\": %s", target.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

bool WriteFileReplacing(const std::filesystem::path& target, const uint8_t* data, uint64_t size, bool keepBackup) {
  TFile out;
  if (!out.OpenReplacing(target, 0666)) return false;
  // The flush shows a full disk before the backup touches anything.
  if (out.Write(data, static_cast<int64_t>(size)) != static_cast<int64_t>(size) || !out.Flush()) {
    out.Close();  // logs why
    return false;
  }
  if (keepBackup && !BackupExistingFile(target)) {
    out.Close();
    return false;
  }
  return out.Commit();
}
