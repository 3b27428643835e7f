// Saving an XML document through a temporary sibling file and a rename. The
// rename is atomic within one directory, which is why the temporary file sits
// beside the target rather than in a temporary directory.
#include "baselib/xmlFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "baselib/log.h"
#include "platform/exclusivefile.h"
#include "platform/filesync.h"

namespace {

std::filesystem::path Absolute(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? path : absolute).lexically_normal();
}

}  // namespace

TXMLFileWriter::TXMLFileWriter(const std::filesystem::path& target) : target_(Absolute(target)) {
  CreateTemporaryFile();
}

TXMLFileWriter::~TXMLFileWriter() {
  if (!finished_) DiscardTemporaryFile();
}

bool TXMLFileWriter::CreateTemporaryFile() {
  if (!target_.has_filename()) {
    LOG_ERR("Cannot write XML file \"%s\": not a file name", target_.c_str());
    return false;
  }
  // Created exclusively under a free name, so neither an existing file (one
  // left by a crashed save) nor a planted link is ever opened.
  std::filesystem::path created;
  errno = 0;
  std::FILE* stream =
      platform::CreateExclusiveFile(target_.parent_path(), target_.filename().string(), ".tmp", 0666, created);
  if (stream != nullptr && AdoptWriteStream(stream, created)) {
    temporary_ = created;
    return true;
  }
  LOG_ERR("Cannot create a temporary file for \"%s\": %s", target_.c_str(), std::strerror(errno ? errno : EIO));
  return false;
}

void TXMLFileWriter::DiscardTemporaryFile() {
  Close();
  if (temporary_.empty()) return;
  std::error_code error;
  std::filesystem::remove(temporary_, error);
  temporary_.clear();
}

bool TXMLFileWriter::Fail(const char* step, int error) {
  LOG_ERR("Cannot %s XML file \"%s\": %s", step, target_.c_str(), std::strerror(error));
  DiscardTemporaryFile();
  Output().Free();
  return false;
}

bool TXMLFileWriter::Finish() {
  if (finished_) return false;
  finished_ = true;
  if (!IsOpen()) {
    DiscardTemporaryFile();
    Output().Free();
    return false;  // the failed creation was logged
  }
  if (IsScrambled()) Output().Scramble(GetPassword(), &keyPosition_);

  // Buffered bytes that fail to reach the file show up in the flush; with the
  // data on the disk as well, closing has nothing left that could fail.
  errno = 0;
  const bool written = WriteBuffer(Output()) == static_cast<int64_t>(Output().GetSize()) && Flush();
  if (!written) return Fail("write", errno ? errno : EIO);
  errno = 0;
  if (!SyncFileToDisk(GetFILE())) return Fail("sync", errno ? errno : EIO);
  Close();

  std::error_code error;
  std::filesystem::rename(temporary_, target_, error);
  if (error) return Fail("replace", error.value());
  temporary_.clear();
  Output().Free();
  return true;
}
