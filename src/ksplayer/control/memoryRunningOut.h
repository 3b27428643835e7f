// What the game control does where memory runs out outside a load's border
// (which refuses the load, outOfMemory.h), and nothing above the game
// control catches std::bad_alloc.
#pragma once

#include <new>
#include <string>

#include "baselib/log.h"

// An error line said where memory may be short: a line that finds none to
// be worded in is lost, and the game goes on.
template <class TWording>
void SayErrorIfMemoryAllows(TWording&& wording) noexcept {
  try {
    const std::string line = wording();
    if (!line.empty()) LOG_ERR("%s", line.c_str());
  } catch (const std::bad_alloc&) {
  }
}

// A road into a savegame's load, where memory that runs out before the
// load's own border (as the road names the savegame and reads its file)
// refuses the load as any other refusal: nothing of the game changed yet.
// `savegame` words which savegame, for the one line said.
template <class TSavegameWording, class TRoad>
bool LoadRefusedWhereMemoryRunsOut(TSavegameWording&& savegame, TRoad&& road) {
  try {
    return road();
  } catch (const std::bad_alloc& failure) {
    SayErrorIfMemoryAllows([&] {
      return "The savegame " + savegame() + " is not loaded: memory ran out (" + failure.what() + ").";
    });
    return false;
  }
}

// Work past the point where a game can be put back as it was (the game it
// replaces torn down, a savegame's state taken into the project): memory
// that runs out in it would leave a game set up halfway, which must not
// play on. The player then ends in the log's fatal line, worded by the
// caller before the work, while there was memory to word it.
template <class TWork>
void EndFatallyWhereMemoryRunsOut(const std::string& fatalLine, TWork&& work) {
  try {
    work();
  } catch (const std::bad_alloc&) {
    Log::WriteFatalWithoutMemory(fatalLine);
  }
}
