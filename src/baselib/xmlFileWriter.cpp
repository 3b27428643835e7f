// Saving an XML document through TFile's replacing write: a temporary file
// beside the file the target's name leads to, renamed over that file once it
// is complete.
#include "baselib/xmlFileWriter.h"

// The target's directory is opened here, so a later change of the working
// directory does not move the file.
TXMLFileWriter::TXMLFileWriter(const std::filesystem::path& target, bool keepBackup) : target_(target) {
  OpenReplacing(target_, 0666, keepBackup);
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
