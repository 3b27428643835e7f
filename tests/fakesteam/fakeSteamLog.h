// The call log of the fake Steam libraries: each call appends one line to the
// file named by the environment, opened and closed per line so the log is
// whole even when the program ends abruptly.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fakesteam/fakeSteamSettings.h"

inline void FakeSteamLog(const std::string& line) {
  const char* path = std::getenv(kFakeSteamLog);
  if (!path || !*path) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}
