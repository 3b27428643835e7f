// Test helper: the Steam link over the fake Steam library, loaded in this
// process from a scratch directory, with the fake's call log and account
// set through its environment variables (which are cleared again after).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fakesteam/fakeSteamSettings.h"
#include "mmedialib/steamSdk.h"
#include "testsupport/scratch_dir.h"

class TFakeSteamLink {
 public:
  using TEnvironment = std::vector<std::pair<const char*, std::string>>;

  // Known to the account: the statistic "kills" and the achievement "WIN".
  explicit TFakeSteamLink(const TEnvironment& environment = {}) {
    std::filesystem::copy_file(FAKE_STEAM_API, dir_.Path() / kSteamLibraryFileName);
    Set(kFakeSteamLog, LogPath().string());
    Set(kFakeSteamStats, "kills=0");
    Set(kFakeSteamAchievements, "WIN=0");
    for (const auto& [name, value] : environment) Set(name, value);
    link_ = std::make_unique<TSteamSDK>(dir_.Path().string());
  }
  ~TFakeSteamLink() {
    link_.reset();
    for (const char* name : set_) unsetenv(name);
  }
  TFakeSteamLink(const TFakeSteamLink&) = delete;
  TFakeSteamLink& operator=(const TFakeSteamLink&) = delete;

  TSteamSDK& Link() { return *link_; }
  // The fake's calls after the start-up's, one per line.
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::ifstream in(LogPath());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : Calls())
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }

 private:
  std::filesystem::path LogPath() const { return dir_.Path() / "calls.log"; }
  void Set(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
    set_.push_back(name);
  }

  TScratchDir dir_;
  std::vector<const char*> set_;
  std::unique_ptr<TSteamSDK> link_;
};
