// Reading a picture's bytes through the container manager.
#include "graphicslib/picture_source.h"

#include "baselib/composedfileManager.h"
#include "baselib/file.h"
#include "baselib/log.h"

namespace {
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The window up to `length` bytes, or false when it cannot be had.
bool ReadWindow(TFile& file, int64_t length, TMemoryFile& bytes, const std::string& name) {
  if (length < 0 || length > INT32_MAX || !bytes.Reserve(static_cast<int32_t>(length))) {
    LOG_ERR("Picture file %s with length %lld cannot be read into memory", name.c_str(),
            static_cast<long long>(length));
    return false;
  }
  file.Seek(0, 0);
  int64_t total = 0;
  while (total < length) {
    const int64_t got = file.Read(bytes.Data() + total, length - total);
    if (got <= 0) break;
    total += got;
  }
  bytes.Truncate(static_cast<int32_t>(total));
  return true;
}
}  // namespace

bool TPictureSource::Open(const std::string& name, int64_t headBytes) {
  input_ = {};
  partial_ = false;
  TFile file;
  if (!TComposedFileManager::OpenFileOrEntry(file, name)) return false;
  const std::string fileName = FileNameOf(file.GetEntryName().empty() ? name : file.GetEntryName());
  // Only plainly stored entries can be read as they lie; any encoding
  // (compression, scrambling, the scrambled picture header) is undone by the
  // containers' own decoder, which is bounded by the entry as well.
  bool read = false;
  if (file.GetFlags() == 0) {
    int64_t length = file.GetLength();
    if (headBytes >= 0 && headBytes < length) {
      length = headBytes;
      partial_ = true;
    }
    read = ReadWindow(file, length, bytes_, fileName);
  } else {
    file.Close();
    read = TComposedFileManager::GetMemoryFile(bytes_, name);
  }
  if (!read) return false;
  input_.bytes = {bytes_.Data(), static_cast<size_t>(bytes_.GetLength())};
  input_.fileName = fileName;
  input_.entryBaseName = FileStem(fileName);
  return true;
}
