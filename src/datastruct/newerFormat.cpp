// The newer-format warning of both project readers.
#include "datastruct/newerFormat.h"

#include "baselib/log.h"

void WarnIfNewerFormat(int storedVersion, int formatVersion, const std::string& source) {
  // Only a higher stored version warns, for example 105 against 103; an equal or older one returns
  // silently, and nothing here stops the load.
  if (storedVersion <= formatVersion) return;
  LOG_WARN("The project %s was written in format version %d; this program knows version %d and passes over what "
           "it does not know.",
           source.c_str(), storedVersion, formatVersion);
}
