// The savegame fuzzer's input and the savegame file it stands for. The
// container around the state is built from the input as the player writes
// it, so its directory always tells the state's true length and the
// fuzzer's changes reach the state's reader whole (a container taken from
// the input kept its seed's length in a scrambled directory, which no
// change found, and cut every state to it). The input:
//   byte 0      the state entry's flags (composedentry.h), as the container
//               builder stores the entry: plain, chunked, scrambled ...
//   bytes 1-2   the thumbnail's length, little-endian (0: none)
//   then        the thumbnail's bytes, then the state's to the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "baselib/composedentry.h"
#include "baselib/composedfile.h"
#include "baselib/containerPasswords.h"
#include "baselib/membuf.h"
#include "ksplayer/savegames/savegameState.h"

namespace savegame_input {

constexpr size_t kHead = 3;
constexpr uint32_t kEntryFlags = kEntryZlib | kEntryScrambled | kEntryHeadScrambled | kEntryPictureHeader |
                                 kEntryChunked;

// The input for a state stored with these entry flags and a thumbnail (may
// be empty).
inline TMemoryBuffer Make(uint32_t flags, const TMemoryBuffer& state, const TMemoryBuffer& thumbnail) {
  TMemoryBuffer input;
  input.WriteU8(static_cast<uint8_t>(flags & kEntryFlags));
  const uint32_t thumbnailLength = std::min<uint32_t>(thumbnail.GetSize(), UINT16_MAX);
  input.WriteU8(static_cast<uint8_t>(thumbnailLength)).WriteU8(static_cast<uint8_t>(thumbnailLength >> 8));
  input.Append(thumbnail.GetData(), thumbnailLength);
  input.Append(state.GetData(), state.GetSize());
  return input;
}

// Writes the savegame file of slot 1 that the input stands for; false when
// the input is too short to say or the container builder refuses it.
inline bool WriteSavegame(const uint8_t* data, size_t size, const std::filesystem::path& file) {
  if (size < kHead) return false;
  const uint32_t flags = data[0] & kEntryFlags;
  const size_t thumbnailLength = std::min<size_t>(data[1] | (data[2] << 8), size - kHead);
  TMemoryBuffer thumbnail, state;
  thumbnail.Append(data + kHead, static_cast<uint32_t>(thumbnailLength));
  state.Append(data + kHead + thumbnailLength, static_cast<uint32_t>(size - kHead - thumbnailLength));
  TComposedFile container;
  container.Reset(-1, kKindSavegame, true);
  std::string name;
  if (!container.AddBuffer(state, MakeSavegameStateName(1), name, flags)) return false;
  if (thumbnailLength > 0 && !container.AddBuffer(thumbnail, MakeSavegameThumbnailName(1), name, 0)) return false;
  return container.WriteToDisk(file, TContainerPasswords::Savegame());
}

}  // namespace savegame_input
