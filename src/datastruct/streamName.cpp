// Names project streams in load messages.
#include "datastruct/streamName.h"

#include "baselib/file.h"

std::string StreamName(const TFile& file, const std::filesystem::path& opened) {
  if (!file.GetEntryName().empty()) return std::filesystem::path(file.GetEntryName()).filename().string();
  return opened.filename().string();
}
