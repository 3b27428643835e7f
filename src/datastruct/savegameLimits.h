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

// The largest payload a savegame state may announce, inflated. A script's
// table of 50,000 elements saves to a few MB, a whole game's state to far
// less; past this a state is no game's but one made to exhaust memory.
inline constexpr uint32_t kMaxSavegamePayload = 256u * 1024 * 1024;

// The one budget of a savegame's load (loadBudget.h), for a state of that
// many bytes (an XML state's text, a KBIN state's payload inflated): what
// the element tree of an XML state takes, checked as the parser takes each
// block of it, or the schema tree of a KBIN state (a node of 32 bytes for
// every 4 bytes of the payload), checked as each node's children are
// allocated, and what the objects of one walk of the state and the
// records of its links take, checked as each is allocated (the judge's
// records of the links as its containers grow, the load's as each link is
// read). A KBIN state's check counts the objects and link records its load
// will make against what its tree left of the budget, before the running
// game changes.
//
// The parser makes a record of every element (96 bytes), attribute (56)
// and run of text (96), whatever their size in the text, and an object
// takes its allocation and its place in its table (an active text 208
// bytes), so a text of empty elements, or of elements that each make an
// object, takes 25 times itself: 3.2 million <ActiveText id="N"/> (82 MB
// of text) took the player to 1.55 GB. Real states take at most 4.9 times
// their bytes with the records of their links (the demo's, a game of 5,000
// objects and a script's table of 50,000 elements, KBIN and XML: 2.5 to
// 4.9 and 3.4 to 3.9 times), so ten times leaves each more than twice
// what it takes. 512 MiB, twice the
// largest payload a state may announce, caps it. A KBIN state's schema
// tree names every savegame field of the game whatever the state holds, a
// part of the budget that does not shrink with the state: a state of 300
// objects (13 KB of payload) loaded into a project that lacks them passed
// ten times itself with its tree. 256 KiB, which no load can hurt with,
// is the least budget.
inline constexpr uint64_t kSavegameLoadPerByte = 10;
inline constexpr uint64_t kMinSavegameLoad = 256ull * 1024;
inline constexpr uint64_t kMaxSavegameLoad = 512ull * 1024 * 1024;
// `cap` in place of kMaxSavegameLoad: a test's smaller one shows a state
// past the cap with a small file.
inline constexpr uint64_t MaxSavegameLoad(uint64_t bytes, uint64_t cap = kMaxSavegameLoad) {
  return std::min(std::max(bytes * kSavegameLoadPerByte, kMinSavegameLoad), cap);
}
