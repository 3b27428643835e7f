// getProperty, ReplaceGame and startDefaultBrowser: the properties, the
// game replacement handed to the game control, and web addresses handed to
// a fake desktop opener or the Steam overlay, never anything else.
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "fakeSteamLink.h"
#include "ksplayer/scripting/systemLanguage.h"
#include "ksplayer/scripting/webAddress.h"
#include "playerCommandFixture.h"

namespace {

namespace fs = std::filesystem;

class PropertyCommands : public TPlayerCommandTest {};

// Sets an environment variable for the life of the object.
class TEnvironmentValue {
 public:
  TEnvironmentValue(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~TEnvironmentValue() {
    if (hadOld_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

TEST_F(PropertyCommands, Properties) {
  TEnvironmentValue all("LC_ALL", "de_DE.UTF-8");
  TLogCapture log;
  const std::vector<TCommandCall> calls = {
      {"return getProperty('platform')", "\"linux\""},
      {"return getProperty('steam_initialized')", "false"},
      {"return getProperty('system_language')", "\"German\""},
      {"return getProperty('Platform')", "error: snippet:1: Failed to execute command getProperty"},
      {"return getProperty(1)", "error: snippet:1: Invalid syntax for command getProperty"},
  };
  for (const TCommandCall& call : calls) EXPECT_EQ(Eval(call.code), call.expected) << call.code;
  EXPECT_TRUE(log.Has(LOG_WARNING, "Unsupported property 'Platform'."));
}

TEST(SystemLanguage, FromTheLocaleName) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"de_DE.UTF-8", "German"}, {"en_US", "English"}, {"fr", "French"},       {"es_ES@euro", "Spanish"},
      {"nl_BE", "Dutch"},        {"C", "unknown"},     {"C.UTF-8", "unknown"}, {"POSIX", "unknown"},
      {"", "unknown"},           {"xx_YY", "unknown"},
  };
  for (const auto& [locale, language] : rows) EXPECT_EQ(SystemLanguageName(locale), language) << locale;
}

TEST_F(PropertyCommands, ReplaceGameGoesToTheGameControl) {
  EXPECT_EQ(Eval("ReplaceGame('kespath:chapters\\\\two.kes')"),
            "error: snippet:1: Failed to execute command ReplaceGame");
  control.replaceAnswer = true;
  EXPECT_EQ(Eval("return select('#', ReplaceGame('kespath:chapters/three.kes'))"), "0");
  EXPECT_EQ(control.replaced, (std::vector<std::string>{"chapters/two.kes start", "chapters/three.kes start"}));
}

TEST(WebAddress, OnlyHttpAndHttps) {
  const std::vector<std::pair<const char*, bool>> rows = {
      {"https://example.org/", true},
      {"http://example.org/a?b=c&d=%20e#top", true},
      {"HTTPS://Example.org", true},
      {"https://example.org/it's", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
      {"https://example.org/a b", false},
      {"https://example.org/\"quoted\"", false},
      {"https://example.org/a\nb", false},
      {"https://exämple.org/", false},
      {"https://", false},
      {"http:///etc/passwd", false},
      {"", false},
      {"--help https://example.org", false},
  };
  for (const auto& [address, openable] : rows) EXPECT_EQ(IsOpenableWebAddress(address), openable) << address;
}

// A desktop opener that writes its arguments, one per line, after their count.
class BrowserCommand : public PropertyCommands {
 protected:
  BrowserCommand() : path_("PATH", (bin_.Path().string() + ":" + std::getenv("PATH")).c_str()) {
    const fs::path opener = bin_.Path() / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> '"
                          << Log().string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
  }
  fs::path Log() const { return bin_.Path() / "opened.log"; }
  // The lines the opener wrote, once it wrote its whole first call: the
  // count and as many arguments (or what there is after 10 s). The opener
  // runs on its own, so a busy machine may keep it between its lines.
  std::vector<std::string> Opened() const {
    std::vector<std::string> lines;
    for (int attempt = 0; attempt < 1000; ++attempt) {
      // Whole lines only: the one being written has no line end yet.
      lines.clear();
      std::ifstream in(Log());
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
      if (!lines.empty() && lines.size() > std::strtoul(lines.front().c_str(), nullptr, 10)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }

  TScratchDir bin_;
  TEnvironmentValue path_;
};

TEST_F(BrowserCommand, OpensOnlyWebAddressesWithOneArgument) {
  const std::vector<TCommandCall> refused = {
      {"return startDefaultBrowser('file:///etc/passwd')", "false"},
      {"return startDefaultBrowser('javascript:alert(1)')", "false"},
      {"return startDefaultBrowser('https://example.org/a b\" \\'; touch /tmp/x')", "false"},
  };
  for (const TCommandCall& call : refused) EXPECT_EQ(Eval(call.code), call.expected) << call.code;
  // Refused without starting anything: the first lines are the good call's.
  EXPECT_EQ(Eval("return startDefaultBrowser('https://example.org/garden?key=1&door=2')"), "true");
  EXPECT_EQ(Opened(), (std::vector<std::string>{"1", "https://example.org/garden?key=1&door=2"}));
}

// Counts the opens of a file so far. The exec that starts a program opens
// its file before the start returns to the caller, so a start shows here as
// soon as the command has answered, long before the program does anything.
class TOpenWatch {
 public:
  explicit TOpenWatch(const fs::path& file) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, file.c_str(), IN_OPEN) < 0) ADD_FAILURE() << "cannot watch " << file;
  }
  ~TOpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  TOpenWatch(const TOpenWatch&) = delete;
  TOpenWatch& operator=(const TOpenWatch&) = delete;

  int Opens() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t length; (length = read(fd_, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++opens_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    return opens_;
  }

 private:
  int fd_;
  int opens_ = 0;
};

TEST_F(BrowserCommand, SteamOverlayTakesWebAddressesOnly) {
  TOpenWatch opener(bin_.Path() / "xdg-open");
  TFakeSteamLink steam;
  control.steam = &steam.Link();
  EXPECT_EQ(Eval("return startDefaultBrowser('file:///etc/passwd')"), "false");
  EXPECT_EQ(Eval("return startDefaultBrowser('https://example.org/')"), "true");
  EXPECT_EQ(steam.CallsStartingWith("ActivateGameOverlayToWebPage"),
            std::vector<std::string>{"ActivateGameOverlayToWebPage https://example.org/ 1"});
  EXPECT_EQ(opener.Opens(), 0) << "the opener was started too";
  // Without the overlay the address goes to the opener, and the watch sees
  // it started at once (the shell reading the script may add an open).
  control.steam = nullptr;
  EXPECT_EQ(Eval("return startDefaultBrowser('https://example.org/')"), "true");
  EXPECT_GE(opener.Opens(), 1);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"1", "https://example.org/"}));
}

TEST_F(PropertyCommands, NoOpenerOnThePath) {
  TScratchDir empty;
  TEnvironmentValue path("PATH", empty.Path().c_str());
  TLogCapture log;
  EXPECT_EQ(Eval("return startDefaultBrowser('https://example.org/')"), "false");
  EXPECT_TRUE(log.HasError("Failed to open URL \"https://example.org/\" in default browser."));
}

}  // namespace
