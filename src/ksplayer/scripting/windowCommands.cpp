// The window, cursor and screenshot commands. They work on the game window
// and the renderer that the start-up made: the window and the letterbox
// view (where the game picture lies in the window) are the shell's state.
#include <SDL.h>

#include <cctype>
#include <cmath>
#include <filesystem>

#include "baselib/log.h"
#include "baselib/utf8string.h"
#include "datastruct/kestrovane.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/picture.h"
#include "kscommon/scripting/kesLua.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/main/staticSetup.h"
#include "ksplayer/scripting/playerCommandList.h"
#include "kstables/gameXmlNames.h"

namespace {

constexpr int kNormalBrightness = 100;

// The game's size as the game object states it; the shell's copy without a
// project.
TSize GameSize() {
  if (TKestrovane* project = GetScriptProject()) {
    const TPoint resolution = project->GetGameObject().GetPoint(xmlname::GameWindowResolution);
    return {resolution.x, resolution.y};
  }
  return ShellState().gameSize;
}

// The file a saveTo text names; empty when it names none. A file name ends
// at its first NUL, so a text holding one would have the screenshot written
// to another file than the script asked for, with no word of it.
std::filesystem::path ScreenshotTarget(const std::string& text) {
  if (text.find('\0') != std::string::npos) return {};
  return std::filesystem::path(Utf8ToWxPath(TUtf8String(text), 1));
}

// The text as the log can show it whole: a NUL would end the record there.
std::string Printable(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\0')
      shown += "\\0";
    else
      shown += c;
  }
  return shown;
}

bool HasPngExtension(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".png";
}

class CmdCreateScreenshot : public TCommand {
 public:
  static constexpr const char* kName = "createScreenshot";
  static constexpr const char* kEntryName = "lua_CmdCreateScreenshot";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("3.7");
    syntax.description = "Creates a new screenshot which is either used for a savegame or stored to a file.";
    syntax.AddArg(kArgString, false);
    syntax.AddArgDoc("saveTo",
                     "The PNG file the screenshot is written to. Without it the screenshot is held for the next "
                     "savegames until a new one is taken or it is cleared.");
    syntax.AddFlag("clr", "clear", kArgBool, false);
    syntax.AddFlagDoc("clear",
                      "true drops the held screenshot; the engine then takes one itself again whenever a menu "
                      "opens over a playable scene (default false).",
                      "", "");
    syntax.AddExample("", "createScreenshot(\"shots/title.png\")");
    syntax.AddExample("", "createScreenshot({flags=1, clear=true})");
  }

  bool Do() override {
    if (const TArgValue* saveTo = Argument(0)) {
      targetGiven_ = true;
      const std::string& text = saveTo->GetString();
      target_ = ScreenshotTarget(text);
      if (target_.empty()) {
        KS_LOG_AS(LOG_ERROR, "CmdCreateScreenshot::Do", "'%s' is not a valid path.", Printable(text).c_str());
        return false;
      }
      if (!HasPngExtension(target_)) {
        KS_LOG_AS(LOG_ERROR, "CmdCreateScreenshot::Do",
                  "Screenshot can only be saved to a file with .png file extension.");
        return false;
      }
    }
    if (const TArgValue* clear = Flag("clear")) {
      if (targetGiven_) {
        KS_LOG_AS(LOG_ERROR, "CmdCreateScreenshot::Do",
                  "When the flag '%s' is specified the 'saveTo' Parameter is not allowed.", "clear");
        return false;
      }
      clear_ = clear->GetBool();
    }
    return Redo();
  }

  bool Redo() override {
    TGraphicsInterface* renderer = GetGraphics();
    if (!targetGiven_) {
      if (renderer && clear_)
        renderer->ReleaseScreenPicture(true);
      else if (renderer)
        renderer->CaptureScreen(true);
      return true;
    }
    // A picture of its own: the held screenshot stays as it is.
    TPictureIO picture;
    if (!renderer || !renderer->CaptureScreenTo(picture)) {
      KS_LOG_AS(LOG_ERROR, "CmdCreateScreenshot::Redo", "Creating screenshot failed.");
    } else if (!picture.SaveToFile(target_.string(), false)) {
      KS_LOG_AS(LOG_ERROR, "CmdCreateScreenshot::Redo", "Saving screenshot failed.");
    }
    return true;
  }

 private:
  std::filesystem::path target_;
  bool targetGiven_ = false;
  bool clear_ = false;
};

class CmdGetCursorPos : public TCommand {
 public:
  static constexpr const char* kName = "getCursorPos";
  static constexpr const char* kEntryName = "lua_CmdGetCursorPos";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("3.3");
    syntax.description = "Returns the current absolute cursor position.";
    syntax.AddResult("pos", "A table with x and y, in game pixels.");
  }

  bool Do() override { return Redo(); }
  bool Redo() override {
    // The game's own idea of the mouse: what it last handled, not every
    // position the main loop passed on (those a dialog ignores, the (0, 0)
    // before the mouse first moved).
    TGameControl* game = GetGameControl();
    result_.SetPoint(game ? game->GetLastMousePosition() : TPoint{-1, -1});
    return true;
  }
};

class CmdSetCursorPos : public TCommand {
 public:
  static constexpr const char* kName = "setCursorPos";
  static constexpr const char* kEntryName = "lua_CmdSetCursorPos";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("3.3");
    syntax.description = "Sets the absolute cursor position.";
    syntax.AddArg(kArgPoint, true);
    syntax.AddArgDoc("pos", "A table with x and y, in game pixels.");
  }

  bool Do() override {
    if (const TArgValue* position = Argument(0)) position_ = position->GetPoint();
    return Redo();
  }
  bool Redo() override {
    const TShellState& shell = ShellState();
    const TSize game = GameSize();
    if (!shell.window || game.width <= 0 || game.height <= 0) return true;
    // The game picture lies in the letterbox view, scaled to its size.
    const TRect& view = shell.viewport;
    const int x = static_cast<int>(std::trunc(static_cast<double>(position_.x) / game.width * view.width)) + view.x;
    const int y = static_cast<int>(std::trunc(static_cast<double>(position_.y) / game.height * view.height)) + view.y;
    SDL_WarpMouseInWindow(shell.window, x, y);
    return true;
  }

 private:
  TPoint position_;
};

class CmdGetWindowBrightness : public TCommand {
 public:
  static constexpr const char* kName = "getWindowBrightness";
  static constexpr const char* kEntryName = "lua_CmdGetWindowBrightness";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("4.0");
    syntax.description =
        "Returns the brightness (gamma) for the window. 0 is completely dark, 100 is normal brightness.";
  }

  bool Do() override { return Redo(); }
  bool Redo() override {
    // What was asked for last: a display without gamma control keeps 1.0.
    brightness_ = ShellState().brightness;
    result_.SetInt(brightness_);
    return true;
  }

 private:
  int brightness_ = kNormalBrightness;
};

class CmdSetWindowBrightness : public TCommand {
 public:
  static constexpr const char* kName = "setWindowBrightness";
  static constexpr const char* kEntryName = "lua_CmdSetWindowBrightness";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("4.0");
    syntax.description = "Sets the brightness (gamma) for the window.";
    syntax.AddArg(kArgInt, true);
    syntax.AddArgDoc("Brightness", "0 (completely dark) to 100 (normal).");
  }

  bool Do() override {
    brightness_ = IntArgument(0, kNormalBrightness);
    if (brightness_ < 0 || brightness_ > kNormalBrightness) {
      KS_LOG_AS(LOG_WARNING, "CmdSetWindowBrightness::Do", "Window brightness is out of range.");
      return false;
    }
    return Redo();
  }
  bool Redo() override {
    TShellState& shell = ShellState();
    shell.brightness = brightness_;
    if (shell.window) SDL_SetWindowBrightness(shell.window, static_cast<float>(brightness_) / kNormalBrightness);
    return true;
  }

 private:
  int brightness_ = kNormalBrightness;
};

class CmdSetWindowTitle : public TCommand {
 public:
  static constexpr const char* kName = "setWindowTitle";
  static constexpr const char* kEntryName = "lua_CmdSetWindowTitle";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("4.0");
    syntax.description = "Sets the window title.";
    syntax.AddArg(kArgString, true);
    syntax.AddArgDoc("WindowTitle", "The text of the window's title bar.");
  }

  bool Do() override {
    title_ = StringArgument(0);
    return Redo();
  }
  bool Redo() override {
    if (title_.empty()) return true;
    TShellState& shell = ShellState();
    shell.windowTitle = title_;
    if (shell.window) SDL_SetWindowTitle(shell.window, title_.c_str());
    return true;
  }

 private:
  std::string title_;
};

}  // namespace

const TCommandDefinition kCmdGetCursorPos = DefineCommand<CmdGetCursorPos>();
const TCommandDefinition kCmdSetCursorPos = DefineCommand<CmdSetCursorPos>();
const TCommandDefinition kCmdCreateScreenshot = DefineCommand<CmdCreateScreenshot>();
const TCommandDefinition kCmdSetWindowTitle = DefineCommand<CmdSetWindowTitle>();
const TCommandDefinition kCmdGetWindowBrightness = DefineCommand<CmdGetWindowBrightness>();
const TCommandDefinition kCmdSetWindowBrightness = DefineCommand<CmdSetWindowBrightness>();
