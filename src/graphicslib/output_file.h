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

// Opens (truncates) the file for binary writing; null on failure. A path
// holding a NUL names no file: opened, it would be cut short to another one.
inline TOutputFile OpenOutputFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) return nullptr;
  return TOutputFile(std::fopen(path.c_str(), "wb"));
}

// Flushes and closes the file; a full disk shows only here.
inline bool CloseOutputFile(TOutputFile file) {
  const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
  return std::fclose(file.release()) == 0 && flushed;
}
