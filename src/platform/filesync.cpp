// fsync on the stream's descriptor.
#include "platform/filesync.h"

#include <unistd.h>

bool SyncFileToDisk(std::FILE* stream) {
  if (stream == nullptr) return false;
  if (std::fflush(stream) != 0) return false;
  return fsync(fileno(stream)) == 0;
}
