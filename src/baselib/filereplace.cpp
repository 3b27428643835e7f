// TFile's replacing writes: the one way the program puts a new savegame,
// container, project or settings file in place of the old one. The new file
// is a sibling of the target, so the rename that puts it in place is atomic,
// and it is created exclusively, so neither a file left by a crashed save
// nor a planted link is ever written through.
#include <cerrno>
#include <cstring>
#include <system_error>

#include "baselib/file.h"
#include "baselib/log.h"
#include "platform/exclusivefile.h"
#include "platform/filesync.h"

namespace {

const char* StepName(platform::TReplaceStep step) {
  switch (step) {
    case platform::TReplaceStep::kWrite: return "write";
    case platform::TReplaceStep::kClose: return "close";
    case platform::TReplaceStep::kRename: return "replace";
  }
  return "write";
}

void LogFailure(const char* step, const std::filesystem::path& target, int error) {
  LOG_ERR("Cannot %s \"%s\": %s", step, target.c_str(), std::strerror(error));
}

}  // namespace

bool TFile::OpenReplacing(const std::filesystem::path& target, const std::string& stem, const std::string& extension,
                          unsigned mode) {
  Close();
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(target, error);
  const std::filesystem::path normal = (error ? target : absolute).lexically_normal();
  if (!normal.has_filename()) {
    LOG_ERR("Cannot write \"%s\": not a file name", normal.c_str());
    return false;
  }
  std::filesystem::path created;
  errno = 0;
  std::FILE* stream = platform::CreateExclusiveFile(normal.parent_path(), stem, extension, mode, created);
  if (stream == nullptr) {
    LOG_ERR("Cannot create a temporary file for \"%s\": %s", normal.c_str(), std::strerror(errno ? errno : EIO));
    return false;
  }
  stream_.reset(stream);
  path_ = created;
  replaceTarget_ = normal;
  StartWriting();
  return true;
}

bool TFile::Commit() {
  // Without a file there is nothing to put in place (its creation failed
  // and was logged); after a failed write Close gives the file up.
  if (replaceTarget_.empty() || !stream_ || writeError_ != 0) {
    Close();
    return false;
  }
  const std::filesystem::path target = std::move(replaceTarget_);
  replaceTarget_.clear();
  mode_ = kClosed;
  platform::TReplaceStep failed = platform::TReplaceStep::kWrite;
  const int error = platform::ReplaceWithStreamFile(stream_.release(), path_, target, failed);
  if (error == 0) {
    path_ = target;  // the temporary name is gone
    return true;
  }
  LogFailure(StepName(failed), target, error);
  return false;
}

void TFile::DiscardReplacement() {
  // The caller learns only that writing failed; the log says which file
  // and why.
  if (writeError_ != 0 || (stream_ && std::ferror(stream_.get())))
    LogFailure("write", replaceTarget_, writeError_ != 0 ? writeError_ : EIO);
  platform::DiscardStreamFile(stream_.release(), path_);
  replaceTarget_.clear();
}
