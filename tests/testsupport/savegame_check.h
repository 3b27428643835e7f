// Test helper: the savegames a run of the player wrote, each read back
// through the check that its load makes, against the project the states
// load into (the running game, or the game file loaded anew). What the game
// holds it saves, and what it saves must load: a path of the game that set
// a link its savegames cannot hold fails the test that took it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ksplayer/savegames/savegameState.h"
#include "kstables/kestrovaneGame.h"
#include "testsupport/log_capture.h"

inline ::testing::AssertionResult EverySavegameLoadsInto(TKestrovaneGame& project,
                                                          const std::filesystem::path& directory) {
  int read = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (entry.path().extension() != ".dat") continue;
    TLogCapture log;
    TSavegameStateRead state;
    if (!state.Read(project, entry.path()) || !state.Judge(project)) {
      std::string said;
      for (const TLogRecord& record : log.Records()) said += "\n" + record.text;
      return ::testing::AssertionFailure() << entry.path() << " does not load:" << said;
    }
    ++read;
  }
  if (read == 0) return ::testing::AssertionFailure() << "no savegame in " << directory;
  return ::testing::AssertionSuccess() << read << " savegames load";
}
