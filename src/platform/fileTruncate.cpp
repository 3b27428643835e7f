// Cutting an open stream's file through its descriptor.
#include "platform/fileTruncate.h"

#include <unistd.h>

bool TruncateOpenFile(std::FILE* stream) {
  if (!stream) return false;
  if (std::fflush(stream) != 0) return false;
  const int descriptor = fileno(stream);
  if (descriptor < 0 || ftruncate(descriptor, 0) != 0) return false;
  // The descriptor's offset stays at the old end after ftruncate; a write
  // there would fill the gap with zeros.
  return std::fseek(stream, 0, SEEK_SET) == 0;
}
