// Test helper: a death test's child in which the program's fatal line ends
// the child with an exit code of its own, the line on standard error after
// "The player ends: ", so the parent tells that end from a crash, an abort
// or a return.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "baselib/log.h"

inline constexpr int kEndedByTheFatalLine = 3;

inline void EndTheFatalLineWithItsCode() {
  Log::SetFatalHandler([](const std::string& text) {
    std::fprintf(stderr, "The player ends: %s\n", text.c_str());
    std::_Exit(kEndedByTheFatalLine);
  });
}
