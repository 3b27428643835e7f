// Test helper: runs a test under a numeric locale whose decimal separator is a
// comma, so code that must not depend on the process locale can prove it.
// Machines often carry only the C locales; the helper then compiles de_DE
// from the system's locale sources with localedef into the build directory
// (once, shared by every test process) and points LOCPATH there.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class TScopedCommaLocale {
 public:
  TScopedCommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
      if (Select(name)) return;
    }
    if (CompileGerman() && Select(kCompiledName)) return;
    std::setlocale(LC_NUMERIC, previous_.c_str());
  }
  ~TScopedCommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  TScopedCommaLocale(const TScopedCommaLocale&) = delete;
  TScopedCommaLocale& operator=(const TScopedCommaLocale&) = delete;

  // False when no comma locale could be had; the test should then skip.
  bool Active() const { return active_; }
  std::string Name() const { return name_; }

 private:
  static constexpr const char* kCompiledName = "de_DE.UTF-8";

  bool Select(const char* name) {
    if (std::setlocale(LC_NUMERIC, name) == nullptr) return false;
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", 1.5);
    active_ = std::string(text) == "1,5";
    name_ = name;
    if (!active_) std::setlocale(LC_NUMERIC, previous_.c_str());
    return active_;
  }

  static bool CompileGerman() {
    std::filesystem::path root = std::filesystem::path(KS_BUILD_DIR) / "test-locales";
    std::filesystem::path target = root / kCompiledName;
    std::error_code error;
    if (!std::filesystem::exists(target / "LC_NUMERIC", error)) {
      // Compile beside the target and rename it in, so parallel test
      // processes never see a half-written locale.
      std::filesystem::create_directories(root, error);
      std::filesystem::path scratch = root / ("scratch-" + std::to_string(getpid()));
      std::string command = "localedef -i de_DE -f UTF-8 '" + scratch.string() + "' >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) {
        std::filesystem::remove_all(scratch, error);
        return false;
      }
      std::filesystem::rename(scratch, target, error);
      std::filesystem::remove_all(scratch, error);  // another process won the race
    }
    return setenv("LOCPATH", root.c_str(), 1) == 0;
  }

  std::string previous_;
  std::string name_;
  bool active_ = false;
};
