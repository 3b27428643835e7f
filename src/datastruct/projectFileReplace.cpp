// Saving a project file through TFile's replacing write (a temporary file
// beside the file the name leads to, synced and renamed over it), with a
// backup of the old file on request.
#include "datastruct/projectFileReplace.h"

#include "baselib/file.h"

bool WriteFileReplacing(const std::filesystem::path& target, const uint8_t* data, uint64_t size, bool keepBackup) {
  TFile out;
  if (!out.OpenReplacing(target, 0666, keepBackup)) return false;
  if (out.Write(data, static_cast<int64_t>(size)) != static_cast<int64_t>(size) || !out.Flush()) {
    out.Close();  // logs why
    return false;
  }
  return out.Commit();
}
