// The process-wide side of the KBIN stream: the one payload buffer that a
// pre-load leaves for the full load, and the envelope read and write. Only
// one stream is read or written at a time, on the main thread.
#pragma once

#include <cstdint>
#include <string>

class TFile;
class TKestrovane;
class TMemoryBuffer;
class TProgressEventHandler;
class TSignalSlot;

namespace kbin {

TMemoryBuffer& Payload();
// Whether Payload holds a decoded payload waiting for a full load.
bool HasPayload();
void SetHasPayload(bool has);

// Reads the envelope and the payload into Payload (uncompressing it); the
// registry is not touched. `source` names the stream in messages.
bool ReadEnvelope(TFile& file, const std::string& source);
// Same for a stream already in memory.
bool ReadEnvelope(const uint8_t* data, uint32_t size, const std::string& source);

// Walks a project's Payload into the registry in the load mode; false,
// logged with the source and the payload offset, on a short or malformed
// payload. A savegame's state is read by TCheckedSavegame (kbinSavegame.h).
bool ReadPayload(TKestrovane& registry, int mode, TSignalSlot* receiver, int* storedVersion,
                 TProgressEventHandler* handler, const std::string& source);

// The whole stream (envelope and payload, compressed when asked) into out.
bool BuildStream(TKestrovane& registry, TProgressEventHandler* handler, bool savegame, bool compress,
                 TMemoryBuffer& out);
// The same as the writer of that format version wrote it: the fields the
// schemas of that version hold (those the current version still holds), in
// their order, and that version in the header; the schemas are the current
// ones again afterwards. BuildStream writes the registry's own version.
bool BuildStreamOfVersion(TKestrovane& registry, TProgressEventHandler* handler, bool savegame, bool compress,
                          int version, TMemoryBuffer& out);

}  // namespace kbin
