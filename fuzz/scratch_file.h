// Fuzz targets whose reader takes a file name write each input to a file of
// their own: one per process (the process id is in its name, as fuzzing
// runs side by side), written over by every input and removed when the
// process ends, so runs leave nothing in the temporary directory.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

class TFuzzScratchFile {
 public:
  // The name is the prefix, the process id and the extension.
  TFuzzScratchFile(const std::string& prefix, const std::string& extension)
      : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + extension)) {}
  ~TFuzzScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TFuzzScratchFile(const TFuzzScratchFile&) = delete;
  TFuzzScratchFile& operator=(const TFuzzScratchFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
