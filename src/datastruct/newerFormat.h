// The one warning for a stream written by a newer program than this one. It
// is read with the current schemas: what they do not know is passed over.
#pragma once

#include <string>

// Warns when the stored version is above the format version this program
// writes. Readers call it once per load (not again in a full load after a
// pre-load); `source` names the stream.
void WarnIfNewerFormat(int storedVersion, int formatVersion, const std::string& source);
