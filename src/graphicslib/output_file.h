// A file the picture writers create, closed on every path; a write counts
// only when every byte has reached the file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

struct TOutputFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TOutputFile = std::unique_ptr<std::FILE, TOutputFileCloser>;

// Opens (truncates) the file for binary writing; null on failure.
inline TOutputFile OpenOutputFile(const std::string& path) { return TOutputFile(std::fopen(path.c_str(), "wb")); }

// Flushes and closes the file; a full disk shows only here.
inline bool CloseOutputFile(TOutputFile file) {
  const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
  return std::fclose(file.release()) == 0 && flushed;
}
