// TFile's replacing writes: the one way the program puts a new savegame,
// container, project or settings file in place of the old one. The new file
// is written in the directory the target's name leads to, so the rename that
// puts it in place is atomic, and it is created exclusively, so neither a
// file left by a crashed save nor a planted link is ever written through.
#include <cerrno>
#include <cstring>

#include "baselib/file.h"
#include "baselib/log.h"
#include "platform/replacingFile.h"

namespace {

const char* StepName(platform::TReplaceStep step) {
  switch (step) {
    case platform::TReplaceStep::kResolve: return "replace";
    case platform::TReplaceStep::kAccessList: return "keep the access ACL of";
    case platform::TReplaceStep::kCreate: return "create a temporary file for";
    case platform::TReplaceStep::kWrite: return "write";
    case platform::TReplaceStep::kOwnerAndMode: return "keep the owner, group and permission of";
    case platform::TReplaceStep::kClose: return "close";
    case platform::TReplaceStep::kBackup: return "keep a backup of";
    case platform::TReplaceStep::kRename: return "replace";
    case platform::TReplaceStep::kSyncDirectory: return "sync the directory of";
  }
  return "write";
}

void LogFailure(platform::TReplaceStep step, const std::filesystem::path& target, int error) {
  LOG_ERR("Cannot %s \"%s\": %s", StepName(step), target.c_str(), std::strerror(error));
}

}  // namespace

bool TFile::NamesAFile(const std::filesystem::path& target) {
  if (platform::HasFinalName(target.string())) return true;
  LOG_ERR("Cannot write \"%s\": not a file name", target.c_str());
  return false;
}

bool TFile::OpenReplacing(const std::filesystem::path& target, unsigned newFileMode, bool keepBackup) {
  Close();
  if (!NamesAFile(target)) return false;
  auto replacement = std::make_unique<platform::TReplacingFile>();
  int error = 0;
  platform::TReplaceStep failed = platform::TReplaceStep::kCreate;
  std::FILE* stream = replacement->Create(target.string(), newFileMode, error, failed);
  if (stream == nullptr) {
    LogFailure(failed, target, error != 0 ? error : EIO);
    return false;
  }
  if (keepBackup) replacement->KeepBackup();
  stream_.reset(stream);
  path_ = replacement->TemporaryPath();
  replaceTarget_ = target;
  replacement_ = std::move(replacement);
  StartWriting();
  return true;
}

bool TFile::Commit() {
  // Without a file there is nothing to put in place (its creation failed
  // and was logged); after a failed write Close gives the file up.
  if (!replacement_ || !stream_ || writeError_ != 0) {
    Close();
    return false;
  }
  const std::unique_ptr<platform::TReplacingFile> replacement = std::move(replacement_);
  const std::filesystem::path target = std::move(replaceTarget_);
  replaceTarget_.clear();
  mode_ = kClosed;
  platform::TReplaceStep failed = platform::TReplaceStep::kWrite;
  const int error = replacement->Commit(stream_.release(), failed);
  if (error != 0) LogFailure(failed, target, error);
  if (error != 0 && failed != platform::TReplaceStep::kSyncDirectory) return false;
  if (replacement->BackupIsAnEarlierCopy())
    LOG_WARN("The backup of \"%s\" kept as \"%s\" lacks what was last written to it in place, which could not be "
             "copied: %s",
             target.c_str(), replacement->BackupPath().c_str(), std::strerror(replacement->BackupError()));
  else if (replacement->BackupError() != 0 && !replacement->ReplacedFilePath().empty())
    LOG_WARN("No backup of \"%s\" was kept as \"%s\": %s; the file replaced is \"%s\" until the next save",
             target.c_str(), replacement->BackupPath().c_str(), std::strerror(replacement->BackupError()),
             replacement->ReplacedFilePath().c_str());
  else if (replacement->BackupError() != 0)
    LOG_WARN("No backup of \"%s\" was kept as \"%s\": %s", target.c_str(), replacement->BackupPath().c_str(),
             std::strerror(replacement->BackupError()));
  path_ = target;  // the temporary name is gone
  return true;
}

void TFile::DiscardReplacement() {
  // The caller learns only that writing failed; the log says which file
  // and why.
  if (writeError_ != 0 || (stream_ && std::ferror(stream_.get())))
    LogFailure(platform::TReplaceStep::kWrite, replaceTarget_, writeError_ != 0 ? writeError_ : EIO);
  replacement_->Discard(stream_.release());
  replacement_.reset();
  replaceTarget_.clear();
}
