// Test helper: the savegames a run of the player wrote, each read back
// through the check that its load makes, against the project the states
// load into (the running game, or the game file loaded anew), and then
// loaded, as the next run's start-up loads it, into the game file loaded
// anew for each savegame. What the game holds it saves, and what it saves
// must load: a path of the game that set a link its savegames cannot hold
// fails the test that took it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ksplayer/savegames/savegameState.h"
#include "kstables/kestrovaneGame.h"
#include "testsupport/log_capture.h"

// Loads the game file into an empty project; false when it does not load.
using TLoadGameFile = std::function<bool(TKestrovaneGame& project)>;

// The loader of a game file that is a file of its own (the editor projects
// the tests write).
inline TLoadGameFile GameFileLoader(const std::filesystem::path& gameFile) {
  return [gameFile](TKestrovaneGame& project) { return project.LoadGame(gameFile, "", 2, false, nullptr, nullptr); };
}

inline ::testing::AssertionResult EverySavegameLoadsInto(TKestrovaneGame& project,
                                                          const std::filesystem::path& directory,
                                                          const TLoadGameFile& loadGameFile) {
  int read = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (entry.path().extension() != ".dat") continue;
    TLogCapture log;
    TSavegameStateRead state;
    TKestrovaneGame loaded;
    const char* failed = nullptr;
    if (!state.Read(project, entry.path()) || !state.Judge(project))
      failed = " does not pass the load's check:";
    else if (!loadGameFile(loaded))
      failed = ": its game file does not load:";
    else if (!state.LoadInto(loaded))
      failed = " does not load:";
    if (failed) {
      std::string said;
      for (const TLogRecord& record : log.Records()) said += "\n" + record.text;
      return ::testing::AssertionFailure() << entry.path() << failed << said;
    }
    ++read;
  }
  if (read == 0) return ::testing::AssertionFailure() << "no savegame in " << directory;
  return ::testing::AssertionSuccess() << read << " savegames load";
}
