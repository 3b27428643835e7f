// Test helper of the program tests: a savegame taken while a dialog waited
// or after a dialog line was chosen (its state names the running dialog or
// the line's action, which the load makes again) is loaded by the real
// player twice, in a fresh run and in a run that chose a line of its own
// first, and both must play on the same: the same parts run, the same
// values and the same warnings. Whatever the loading run did before, a load
// ends in the same game.
//
// The game of such a test binds a key to an action that logs "trace: load"
// and then loads the slot file; its parts log what they do with "trace: ".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ksplayer/playerRun.h"
#include "kstables/gameXmlNames.h"
#include "testsupport/savegame_check.h"

// How a test's game loads a savegame through the player, and chooses a line
// of its own. Frames of `after` count from the load key's frame.
struct TDialogSavegameLoads {
  std::string slotFile = "bookmark01.dat";  // what the load key loads, beside the savegame
  std::string loadKey = "l";
  std::vector<std::string> options;  // of both loading runs
  int freshLoadFrame = 30;
  std::string choice;  // the session that chooses the run's own line, before...
  int choiceLoadFrame = 80;  // ...the frame it loads at
  std::string after = "300 quit\n";
};

// What a run logged from the load on: its traces, warnings and errors.
inline std::vector<std::string> SaidAfterTheLoad(const std::string& log) {
  std::vector<std::string> said;
  bool loaded = false;
  std::istringstream text(log);
  for (std::string line; std::getline(text, line);) {
    loaded = loaded || line.find("trace: load") != std::string::npos;
    if (!loaded) continue;
    for (const char* kept : {"trace: ", "Warning", "Error"})
      if (const size_t at = line.find(kept); at != std::string::npos) said.push_back(line.substr(at));
  }
  return said;
}

// The session with each command's frame moved on by `frames`.
inline std::string ShiftedSession(const std::string& session, int frames) {
  std::string shifted;
  std::istringstream lines(session);
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    shifted += std::to_string(std::stoi(line.substr(0, space)) + frames) + line.substr(space) + "\n";
  }
  return shifted;
}

// Whether the savegame's state names a running dialog or a line's action.
inline bool TakenDuringADialog(const TLoadGameFile& loadGameFile, const std::filesystem::path& savegame) {
  using namespace xmlname;
  TKestrovaneGame project;
  TSavegameStateRead state;
  if (!loadGameFile(project) || !state.Read(project, savegame) || !state.LoadInto(project)) return false;
  const TObjectHandle game = project.GetGameObject();
  return !game.GetLinkTarget(GameDialog).IsNone() || !game.GetLinkTarget(GameDialogAction).IsNone();
}

struct TDialogSavegameLoaded {
  std::filesystem::path savegame;
  std::vector<std::string> fresh, afterAChoice;
};

// Every savegame under `root` taken during a dialog, each loaded in a fresh
// run and in a run that chose first; `loads` null fails where there is one.
inline ::testing::AssertionResult DialogSavegamesPlayOnTheSame(TPlayerRun& run, const std::filesystem::path& root,
                                                               const std::filesystem::path& gameFile,
                                                               const TLoadGameFile& loadGameFile,
                                                               const TDialogSavegameLoads* loads,
                                                               std::vector<TDialogSavegameLoaded>& loaded) {
  namespace fs = std::filesystem;
  // Held aside first: the slot file may be one of them.
  std::vector<std::pair<fs::path, fs::path>> found;  // the savegame, its copy
  const fs::path held = root / "dialog savegames";
  for (const auto& entry : fs::recursive_directory_iterator(root / "home")) {
    if (entry.path().extension() != ".dat" || !TakenDuringADialog(loadGameFile, entry.path())) continue;
    fs::create_directories(held);
    found.emplace_back(entry.path(), held / std::to_string(found.size()));
    fs::copy_file(entry.path(), found.back().second, fs::copy_options::overwrite_existing);
  }
  if (!found.empty() && !loads)
    return ::testing::AssertionFailure() << found.front().first
                                         << " was taken during a dialog: the test must load it twice";
  for (const auto& [savegame, copy] : found) {
    fs::copy_file(copy, savegame.parent_path() / loads->slotFile, fs::copy_options::overwrite_existing);
    auto play = [&](const std::string& name, const std::string& session) {
      const fs::path feed = root / (name + ".txt");
      const fs::path runLog = root / (name + ".log");
      std::ofstream(feed) << session;
      run.Setenv("KSPLAYER_INPUT_FEED", feed.string());
      std::vector<std::string> arguments = {"-w", "-lf", runLog.string()};
      arguments.insert(arguments.end(), loads->options.begin(), loads->options.end());
      arguments.push_back(gameFile.string());
      run.Start(arguments);
      const int status = run.Wait();
      std::vector<std::string> said = SaidAfterTheLoad(ReadText(runLog));
      if (status != 0) said.push_back("the run ended with " + std::to_string(status));
      return said;
    };
    const auto loadAt = [&](int frame) {
      return std::to_string(frame) + " key " + loads->loadKey + "\n" + ShiftedSession(loads->after, frame);
    };
    TDialogSavegameLoaded both;
    both.savegame = savegame;
    both.fresh = play("fresh", loadAt(loads->freshLoadFrame));
    both.afterAChoice = play("after a choice", loads->choice + loadAt(loads->choiceLoadFrame));
    loaded.push_back(both);
    if (both.fresh != both.afterAChoice) {
      auto result = ::testing::AssertionFailure() << savegame << " plays on otherwise after a choice.\nFresh:";
      for (const std::string& line : both.fresh) result << "\n  " << line;
      result << "\nAfter a choice:";
      for (const std::string& line : both.afterAChoice) result << "\n  " << line;
      return result;
    }
  }
  return ::testing::AssertionSuccess() << found.size() << " dialog savegames play on the same";
}
