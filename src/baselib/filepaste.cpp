// TFile's entry writers: thin adapters from buffers and disk files to the
// one entry encoder, so both kinds of source are stored alike.
#include "baselib/composedentry.h"
#include "baselib/entryencoder.h"
#include "baselib/file.h"
#include "baselib/log.h"
#include "baselib/membuf.h"

bool TFile::PasteBuffer(const TMemoryBuffer& buffer, const std::string& password, uint32_t flags,
                        TEncodedEntry& result, const std::string& headerKey) {
  TMemoryEntrySource source(buffer.GetData(), buffer.GetSize());
  return EncodeEntry(*this, source, password, headerKey, flags, result);
}

bool TFile::PasteFile(const std::filesystem::path& source, const std::string& password, uint32_t flags,
                      TEncodedEntry& result) {
  TFile input;
  if (!input.OpenRead(source)) {
    LOG_ERR("Container entry cannot be encoded: '%s' cannot be opened.", source.c_str());
    result = TEncodedEntry{};
    return false;
  }
  TFileEntrySource reader(input);
  return EncodeEntry(*this, reader, password, FileStem(source.string()), flags, result);
}
