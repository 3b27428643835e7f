// getProperty, ReplaceGame and startDefaultBrowser: facts about the
// platform, the Steam link and the system language; another game file in
// place of the running one; a web page in the Steam overlay or the user's
// browser.
#include <array>
#include <filesystem>

#include "baselib/log.h"
#include "baselib/utf8string.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/scripting/playerCommandList.h"
#include "ksplayer/scripting/playerServices.h"
#include "ksplayer/scripting/systemLanguage.h"
#include "ksplayer/scripting/webAddress.h"
#include "mmedialib/steamSdk.h"
#include "platform/programStarter.h"
#include "platform/userLocale.h"

namespace {

// The desktop's opener of web addresses.
constexpr const char* kBrowserOpener = "xdg-open";

// The enumerators are the indexes into kPropertyNames, so the two lists must keep the same order:
// a name found at index 1 selects kPropertySteamInitialized in Redo.
enum TProperty : int { kPropertyPlatform = 0, kPropertySteamInitialized = 1, kPropertySystemLanguage = 2 };
constexpr std::array<const char*, 3> kPropertyNames = {"platform", "steam_initialized", "system_language"};

// Do turns the requested name into the index property_, and Redo reads only that index, so each
// run answers the state at that moment, such as whether Steam is initialized now.
class CmdGetProperty : public TCommand {
 public:
  static constexpr const char* kName = "getProperty";
  static constexpr const char* kEntryName = "lua_CmdGetProperty";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("3.7.1");
    syntax.description = "Return the requested property.";
    syntax.AddArg(kArgString, true);
    syntax.AddArgDoc("property",
                     "\"platform\" (the string \"linux\"), \"steam_initialized\" (true when the Steam library was "
                     "loaded) or \"system_language\" (the English name of the system's language, or \"unknown\").");
    syntax.AddResult("property", "The property's value (string or bool).");
  }

  bool Do() override {
    const std::string name = StringArgument(0);
    // The loop leaves property_ at the matching index. An unknown name runs it to 3, and Do
    // returns false before Redo, so Redo only ever sees 0, 1 or 2.
    for (property_ = 0; property_ < static_cast<int>(kPropertyNames.size()); ++property_)
      if (name == kPropertyNames[static_cast<size_t>(property_)]) return Redo();
    KS_LOG_AS(LOG_WARNING, "CmdGetProperty::Do", "Unsupported property '%s'.", name.c_str());
    return false;
  }

  bool Redo() override {
    switch (property_) {
      case kPropertyPlatform: result_.SetString("linux"); break;
      case kPropertySteamInitialized: {
        TSteamSDK* steam = CommandSteam();
        // A missing Steam object answers false, the same as one that exists but did not
        // initialize.
        result_.SetBool(steam && steam->IsInitialized());
        break;
      }
      // The default branch serves kPropertySystemLanguage, the only index the two cases above
      // leave.
      default: result_.SetString(SystemLanguageName(platform::GetUserLocaleName())); break;
    }
    return true;
  }

 private:
  int property_ = 0;
};

class CmdReplaceGame : public TCommand {
 public:
  static constexpr const char* kName = "ReplaceGame";
  static constexpr const char* kEntryName = "lua_CmdReplaceGame";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("4.0");
    syntax.description = "Replaces the game with a file relative from the current file.";
    syntax.AddArg(kArgPath, true);
    syntax.AddArgDoc("path", "Relative filename of game file.");
  }

  bool Do() override {
    // The path goes through the same UTF-8 conversion as the sound commands' files.
    if (const TArgValue* path = Argument(0))
      gameFile_ = std::filesystem::path(Utf8ToWxPath(TUtf8String(path->GetPath()), 1));
    return Redo();
  }
  // The new game's scripts and start action run inside; whatever they
  // answer, this call answers nothing.
  bool Redo() override {
    TGameControl* game = GetGameControl();
    // Without a game control the command fails; otherwise it answers whatever ReplaceGame reports
    // for gameFile_.
    return game && game->ReplaceGame(gameFile_, true);
  }

 private:
  std::filesystem::path gameFile_;
};

class CmdStartDefaultBrowser : public TCommand {
 public:
  static constexpr const char* kName = "startDefaultBrowser";
  static constexpr const char* kEntryName = "lua_CmdStartDefaultBrowser";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("3.7");
    syntax.description = "Open an url in user's default browser or in the steam overlay (if active).";
    syntax.AddArg(kArgString, true);
    syntax.AddArgDoc("Url", "The url which should be opened");
    syntax.AddResult("status", "true when the overlay or the browser took the address.");
  }

  bool Do() override {
    url_ = StringArgument(0);
    return Redo();
  }

  bool Redo() override {
    // Only web pages, for the overlay as for the desktop: a game's script
    // must not make either open a local file or run a script address.
    if (!IsOpenableWebAddress(url_)) {
      // A refused address still returns true. The script gets status false, the same answer as a
      // browser that did not start.
      KS_LOG_AS(LOG_WARNING, "CmdStartDefaultBrowser::Redo", "Only http and https addresses are opened: \"%s\"",
                url_.c_str());
      result_.SetBool(false);
      return true;
    }
    TSteamSDK* steam = CommandSteam();
    // The overlay is tried first. When there is no Steam object, or the overlay does not take the
    // page, the desktop opener gets the address instead.
    if (steam && steam->ActivateOverlayWebPage(url_)) {
      result_.SetBool(true);
      return true;
    }
    std::string error;
    // The opener gets the address as its single argument. On failure it fills error, which is
    // logged below.
    const bool started = platform::StartProgram(kBrowserOpener, {url_}, error);
    if (!started)
      KS_LOG_AS(LOG_ERROR, "CmdStartDefaultBrowser::Redo", "Failed to open URL \"%s\" in default browser. (%s)",
                url_.c_str(), error.c_str());
    result_.SetBool(started);
    return true;
  }

 private:
  std::string url_;
};

}  // namespace

// These three definitions are the only names this file places outside its anonymous namespace.
const TCommandDefinition kCmdStartDefaultBrowser = DefineCommand<CmdStartDefaultBrowser>();
const TCommandDefinition kCmdGetProperty = DefineCommand<CmdGetProperty>();
const TCommandDefinition kCmdReplaceGame = DefineCommand<CmdReplaceGame>();
