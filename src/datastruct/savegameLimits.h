// What reading a savegame's state may cost, whatever the file says: the
// bounds are checked from the headers, and where the parser takes the
// tree's memory, before the memory they measure is taken.
//
// An XML state's load holds, at its peak, its text, a table of where the
// text's lines break (an eighth of it, textLines.h), the element tree and
// the objects of one walk: the check of its form builds them and frees
// them once it has read the game's texts, the judging of its links builds
// none, the load builds the game's (checkedSavegameState.h). So a state of
// n bytes of text takes at most
//   n + n / 8 + MaxSavegameTree(n) + MaxSavegameObjects(n)
// and the values its objects hold (texts, lists), each from an attribute
// or an element that the tree took a record for.
#pragma once

#include <algorithm>
#include <cstdint>

// The largest payload a savegame state may announce, inflated. A script's
// table of 50,000 elements saves to a few MB, a whole game's state to far
// less; past this a state is no game's but one made to exhaust memory.
inline constexpr uint32_t kMaxSavegamePayload = 256u * 1024 * 1024;

// What the element tree of a savegame's XML state may take, for a text of
// that many bytes, checked as the parser takes each block of the tree. The
// parser makes a record of every element (96 bytes), attribute (56) and
// run of text (96), whatever their size in the text, so a text of empty
// elements would take 25 times itself (64 MiB of them took 1.6 GB).
// A real state's tree takes 3.4 to 3.6 times its text (a game of 5,000
// objects, and the demo game's), a run of links or points at most 6 times
// theirs: at most 10 times the text, and never more than the objects of a
// KBIN state at its limit take (twice that limit), leaves every real state
// far inside.
inline constexpr uint64_t kMaxSavegameTreePerTextByte = 10;
inline constexpr uint64_t kMaxSavegameTree = 2ull * kMaxSavegamePayload;
inline constexpr uint64_t MaxSavegameTree(uint64_t textBytes) {
  return std::min(textBytes * kMaxSavegameTreePerTextByte, kMaxSavegameTree);
}

// What the objects that one walk of a savegame's XML state builds take:
// one per element of a savegame-only table (with an id, in order), each
// the object with its value block behind it and its place in its table's
// list. The largest of the game's (an active text, a block of 80 bytes)
// takes 272 bytes as the allocator hands them out, and the smallest
// element that makes one, <TextSave id="1"/>, is 18 bytes of text: 15
// times it. A state that sets its objects' fields in their elements takes
// far less.
inline constexpr uint64_t kMaxSavegameObjectsPerTextByte = 16;
inline constexpr uint64_t MaxSavegameObjects(uint64_t textBytes) {
  return textBytes * kMaxSavegameObjectsPerTextByte;
}
