// The XML writer that keeps the finished document in memory: the savegame
// road names it after its container entry and stores its buffer there, and
// the project's text export decodes it. Compression and scrambling happen
// only when a caller sets the entry flags.
#pragma once

#include <filesystem>

#include "baselib/xmlWriter.h"

class TXMLStringWriter : public TXMLWriter, public TBufferedProjectFileWriter {
 public:
  TXMLStringWriter() = default;
  ~TXMLStringWriter() override = default;

  // Compresses (flag 0x01) and then scrambles (flag 0x02) the document from
  // key position 0; false, with the document left uncompressed, when the
  // compression fails.
  bool Finish() override;

  TMemoryBuffer& GetBuffer() override { return Output(); }
  const TMemoryBuffer& GetBuffer() const override { return Output(); }
  const std::filesystem::path& GetFileName() const override { return fileName_; }
  void SetFileName(const std::filesystem::path& name) { fileName_ = name; }

 private:
  std::filesystem::path fileName_;
};
