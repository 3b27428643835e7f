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
//   n + n / 8 + MaxSavegameLoad(n)
// and the values its objects hold (texts, lists), each from an attribute
// or an element that the tree took a record for. A KBIN state of n bytes
// inflated takes at most n + MaxSavegameLoad(n) and its objects' values,
// each read from its bytes: its schema tree, held from the check to the
// load, and the objects of the load count against the budget.
#pragma once

#include <algorithm>
#include <cstdint>

// The largest payload a savegame state may announce, inflated (a KBIN
// state's payload, an XML state's text): a state that announces more is
// refused from its envelope, or its stream's announced length, before
// anything is inflated. The game's writer writes a state of a few bytes
// for each value and link of the game, so no game's state comes near it.
inline constexpr uint32_t kMaxSavegamePayload = 256u * 1024 * 1024;

// The one budget of a savegame's load (loadBudget.h), for a state of n
// bytes (an XML state's text, a KBIN state's payload inflated):
//   MaxSavegameLoad(n) = min(max(10 n, 256 KiB), 512 MiB)
// Each of these takes from it before its memory is taken, and the first
// that would pass it refuses the load: the element tree of an XML state,
// as the parser takes each block of it; the schema tree of a KBIN state (a
// node of 32 bytes for every 4 bytes of the payload), as each node's
// children are allocated; the objects of one walk of the state, as each is
// allocated; and the records of its links, the judge's as its containers
// grow and the load's as each link is read. A KBIN state's check counts
// the objects and link records its load will make against what its tree
// left of the budget, before the running game changes.
//
// Ten times the state's bytes: the parser makes a record of every element
// (96 bytes), attribute (56) and run of text (96), whatever their size in
// the text, and an object takes its allocation and its place in its table
// (an active text 208 bytes), so a state of empty elements, or of elements
// that each make an object, would take 24 times itself and more. The
// states the game's writer writes, KBIN and XML, take less than half of
// the budget (SavegameBudget.RealStatesTakeLessThanHalfOfTheirBudget holds
// it for the demo's, a game of 5,000 objects and a script's table of
// 50,000 elements). At least 256 KiB: a KBIN state's schema tree names
// every savegame field of the game, whatever the state holds, so a small
// state's budget holds the whole tree beside its objects. At most 512 MiB,
// twice the largest payload a state may announce.
inline constexpr uint64_t kSavegameLoadPerByte = 10;
inline constexpr uint64_t kMinSavegameLoad = 256ull * 1024;
inline constexpr uint64_t kMaxSavegameLoad = 512ull * 1024 * 1024;
// `cap` in place of kMaxSavegameLoad: a test's or a fuzzer's smaller one
// shows a state past the cap with a small file.
inline constexpr uint64_t MaxSavegameLoad(uint64_t bytes, uint64_t cap = kMaxSavegameLoad) {
  return std::min(std::max(bytes * kSavegameLoadPerByte, kMinSavegameLoad), cap);
}
