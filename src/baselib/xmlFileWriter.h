// The XML writer that saves a document to a file. The document goes to a new
// temporary file beside the file the target's name leads to (a link is
// followed) and replaces that file only once it was written, flushed to the
// disk and closed completely, so a failed save never leaves a user with a
// truncated project. Every failure is logged and makes Finish answer false;
// the temporary file is then removed.
#pragma once

#include <filesystem>

#include "baselib/xmlWriter.h"

class TXMLFileWriter : public TXMLWriter {
 public:
  // Creates the temporary file; a failure is logged here and reported again
  // by Finish. With `keepBackup`, the file replaced is kept as a backup
  // (TFile::OpenReplacing).
  explicit TXMLFileWriter(const std::filesystem::path& target, bool keepBackup = false);
  // Removes the temporary file of a document that was never finished.
  ~TXMLFileWriter() override;

  // Scrambles the document (flag 0x02) from the writer's key position, writes
  // it, and puts the file in the target's place; the buffer is freed. Never
  // compresses. False when any step failed.
  bool Finish() override;

  const std::filesystem::path& GetTarget() const { return target_; }
  // The file being written until Finish renames it; empty when none.
  std::filesystem::path GetTemporaryPath() const { return IsOpen() ? GetPath() : std::filesystem::path(); }

 private:
  std::filesystem::path target_;
  int keyPosition_ = 0;
  bool finished_ = false;
};
