// Undoing the framing of an XML project stream: the chunked form (8-byte
// big-endian headers, each chunk a zlib stream, optionally scrambled) and
// the plain form (optionally scrambled), appended to a text buffer. The
// messages name the stream and the offset where it broke.
#pragma once

#include "baselib/composedentry.h"
#include "baselib/entryencoder.h"

#include <cstdint>
#include <string>

class TFile;
class TMemoryBuffer;

namespace xmlstream {

// The chunk layout is the container entries' own.
inline constexpr uint32_t kPieceSize = kChunkPiece;
inline constexpr uint32_t kMaxStoredChunk = ::kMaxStoredChunk;
inline constexpr uint32_t kEndRecord = kChunkEndMarker;

// Appends the decoded document text to `text`; false (logged) when the
// stream is corrupt.
bool ReadChunked(TEntrySource& source, bool scrambled, const std::string& password, TMemoryBuffer& text,
                 const std::string& name);
bool ReadPlain(TEntrySource& source, bool scrambled, const std::string& password, TMemoryBuffer& text,
               const std::string& name);

}  // namespace xmlstream
