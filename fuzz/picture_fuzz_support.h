// What the picture fuzzers share: a quiet log and a bounded decode block like
// the renderer's, so a hostile header cannot ask for gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "baselib/log.h"
#include "graphicslib/memory_block.h"
#include "graphicslib/picture_decode.h"

inline TMemoryBlock& FuzzDecodeBlock() {
  static TMemoryBlock block;
  if (block.IsEmpty()) {
    Log::SetMaxLevel(-1);
    block.Allocate(16 << 20, "Fuzz Block");
  }
  return block;
}

// Decodes with one codec; the first two bytes also pick the colour key and
// the buffer layout, so both pixel paths are exercised.
inline void FuzzDecodeWith(TPictureFormat& format, const uint8_t* data, size_t size) {
  TPictureMEM picture;
  picture.SetMemoryBlock(&FuzzDecodeBlock());
  if (size > 0 && (data[0] & 1)) picture.SetColorKey(0x000000);
  const TPixelLayout layout{size > 1 && (data[1] & 1), size > 1 && (data[1] & 2)};
  DecodePicture(format, {{data, size}, "fuzz", "fuzz"}, picture, layout);
}
