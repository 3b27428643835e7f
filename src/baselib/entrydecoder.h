// Undoes a container entry's encodings on its stored bytes: chunked or
// whole-file zlib, the scramble with the container password, the head
// scramble and the picture-header scramble. Every size read from the bytes
// is checked before it sizes an allocation.
#pragma once

#include <cstdint>
#include <string>

class TFile;
class TMemoryFile;

struct TEntryCoding {
  uint32_t flags = 0;
  uint32_t sourceLength = 0;  // original length, from the directory
  std::string password;       // container password
  std::string headerKey;      // entry base name, key of the picture-header scramble
};

// `image` holds the stored bytes; on success it holds the original bytes.
// On failure the reason is logged with `label` (the entry's name), the image
// is emptied and the answer is false.
bool DecodeEntry(TMemoryFile& image, const TEntryCoding& coding, const std::string& label);

// The length the entry behind the read window decodes to, as its headers
// announce it, found without decoding: the raw sizes of its chunks summed
// from their headers, the source length of a whole zlib stream, else the
// bytes left in the window. The window is read from its place and put back
// there. The headers are not checked here: the decoding refuses what it
// cannot undo.
uint64_t AnnouncedEntryLength(TFile& window);
