// Names project streams in load messages.
#include "datastruct/streamName.h"

#include "baselib/file.h"
#include "baselib/logText.h"

// Names the stream by the base file name of its container entry, or of the opened path when it has
// none, escaped for logs.
std::string StreamName(const TFile& file, const std::filesystem::path& opened) {
  if (!file.GetEntryName().empty()) return LoggableText(std::filesystem::path(file.GetEntryName()).filename().string());
  return LoggableText(opened.filename().string());
}
