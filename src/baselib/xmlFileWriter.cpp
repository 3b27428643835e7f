// Saving an XML document through TFile's replacing write: a temporary
// sibling file that is renamed over the target once it is complete.
#include "baselib/xmlFileWriter.h"

#include <system_error>

namespace {

std::filesystem::path Absolute(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? path : absolute).lexically_normal();
}

}  // namespace

TXMLFileWriter::TXMLFileWriter(const std::filesystem::path& target) : target_(Absolute(target)) {
  OpenReplacing(target_, target_.filename().string(), ".tmp", 0666);
}

TXMLFileWriter::~TXMLFileWriter() { Close(); }

bool TXMLFileWriter::Finish() {
  if (finished_) return false;
  finished_ = true;
  if (IsScrambled()) Output().Scramble(GetPassword(), &keyPosition_);
  // A failed write is kept by the file and makes Commit give it up; without
  // a file (its creation failed and was logged) Commit answers false.
  if (IsOpen()) WriteBuffer(Output());
  Output().Free();
  return Commit();
}
