// registerEventHandler, unregisterEventHandler and registerHookFunction:
// scripts name Lua functions that the engine calls when something happened
// (events) or asks instead of deciding itself (hooks). Handlers are kept by
// name where the design keeps them: the running animations, the displayed
// texts, the game control's frame handlers and the master control's mouse
// handlers; the hooks with the texts, the interaction state and the
// characters.
#include <array>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "kscommon/scripting/kesLua.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scripting/playerCommandList.h"
#include "ksplayer/scripting/scriptEventHandlers.h"
#include "ksplayer/texts/textGame.h"

namespace {

// Each value is the index of its name in kEventNames, and the switch in
// CmdRegisterEventHandler::Redo dispatches on it.
enum TScriptEvent : int {
  kEventAnimationStarted = 0,
  kEventAnimationStopped = 1,
  kEventTextStarted = 2,
  kEventTextStopped = 3,
  kEventMainLoop = 4,
  kEventMouse = 5,
};
// The position of each name must equal its TScriptEvent value; reordering one array without the
// other sends a registration to the wrong handler store.
constexpr std::array<const char*, 6> kEventNames = {"animationStarted", "animationStopped", "textStarted",
                                                    "textStopped",      "mainLoop",         "mouseEvent"};
enum TScriptHook : int { kHookTextPosition = 0, kHookActionText = 1, kHookAnimationIndex = 2 };
// The position of each name equals its TScriptHook value, as with kEventNames.
constexpr std::array<const char*, 3> kHookNames = {"setTextPosition", "getActionText", "getCharacterAnimationIndex"};

// Compares the names one by one, exactly and case-sensitively, and answers the first match's
// index; -1 for an unknown name, which every caller refuses.
template <size_t N>
int IndexOfName(const std::array<const char*, N>& names, const std::string& name) {
  for (size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<int>(i);
  return -1;
}

// A name registered anew may be missing again: its next failed call is
// logged once more.
void ReportMissingFunctionAgain(const std::string& name) {
  // Without a Lua engine there is no report to reset, and nothing happens.
  if (TKesLua* lua = GetKesLua()) lua->ResetMissingFunctionReport(name);
}

// Both arguments are required strings: first the event or hook name, then the function name.
void AddNameArguments(TArgSyntax& syntax, const char* what, const char* function) {
  syntax.AddArg(kArgString, true);
  syntax.AddArgDoc(what, "The name of the event or hook.");
  syntax.AddArg(kArgString, true);
  syntax.AddArgDoc(function, "The name of the global Lua function.");
}

class CmdRegisterEventHandler : public TCommand {
 public:
  static constexpr const char* kName = "registerEventHandler";
  static constexpr const char* kEntryName = "lua_CmdRegisterEventHandler";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("3.6");
    syntax.description = "Registers an event handler function for a specific event.";
    AddNameArguments(syntax, "event", "eventHandler");
    // Optional third argument; Do accepts it only for "mouseEvent".
    syntax.AddArg(kArgIntList, false);
    syntax.AddArgDoc("eventFlags", "The mouse event codes (eEvtMouseMove ...), only for \"mouseEvent\".");
  }

  // Checks run in order (known event, allowed handler name, flags only for mouse) and each failure
  // logs and returns false before Redo, so a refused call registers nothing.
  bool Do() override {
    const std::string event = StringArgument(0);
    handler_ = StringArgument(1);
    event_ = IndexOfName(kEventNames, event);
    if (event_ < 0) {
      KS_LOG_AS(LOG_WARNING, "CmdRegisterEventHandler::Do", "Unsupported event '%s'.", event.c_str());
      return false;
    }
    // A savegame keeps the names in one string these characters separate.
    if (!IsRegistrableHandlerName(handler_)) {
      KS_LOG_AS(LOG_WARNING, "CmdRegisterEventHandler::Do",
                "The event handler '%s' cannot be registered: its name holds one of \";:,|\".", handler_.c_str());
      return false;
    }
    if (const TArgValue* codes = Argument(2)) {
      if (event_ != kEventMouse) {
        KS_LOG_AS(LOG_WARNING, "CmdRegisterEventHandler::Do",
                  "The parameter \"eventFlags\" cannot be specified for the event '%s'.", event.c_str());
        return false;
      }
      codes_ = codes->GetIntList();
    } else {
      // Without eventFlags, the handler gets every code from eEvtMouseMove through
      // eEvtMouseWheelDown, both ends included.
      for (int code = eEvtMouseMove; code <= eEvtMouseWheelDown; ++code) codes_.push_back(code);
    }
    return Redo();
  }

  bool Redo() override {
    // Reset before registering, so a function that is still missing is logged again on its next
    // failed call.
    ReportMissingFunctionAgain(handler_);
    switch (event_) {
      // The animation and text events hold one handler each and are set, replacing the previous
      // one; mainLoop and mouseEvent are added to lists.
      case kEventAnimationStarted: TGAnimation::SetStartedHandler(handler_); break;
      case kEventAnimationStopped: TGAnimation::SetStoppedHandler(handler_); break;
      case kEventMainLoop:
        // Without a game control (or a master control for the mouse), nothing is registered, yet
        // Redo still reports success.
        if (TGameControl* game = GetGameControl()) game->AddMainLoopHandler(handler_);
        break;
      case kEventTextStarted: TGText::SetStartedHandler(handler_); break;
      case kEventTextStopped: TGText::SetStoppedHandler(handler_); break;
      case kEventMouse:
        if (TMasterControl* master = GetMasterControl()) master->AddMouseEventHandler(handler_, codes_);
        break;
      default: break;
    }
    return true;
  }

 private:
  // -1 until Do has found the event name.
  int event_ = -1;
  std::string handler_;
  std::vector<int> codes_;
};

class CmdUnregisterEventHandler : public TCommand {
 public:
  static constexpr const char* kName = "unregisterEventHandler";
  static constexpr const char* kEntryName = "lua_CmdUnregisterEventHandler";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.SetVersion("4.0");
    syntax.description = "Unregisters an event handler function for a specific event.";
    AddNameArguments(syntax, "event", "eventHandler");
  }

  bool Do() override {
    const std::string event = StringArgument(0);
    handler_ = StringArgument(1);
    // An unknown name gives -1 here and is refused by the check below like a one-handler event.
    event_ = IndexOfName(kEventNames, event);
    // Only the lists of handlers lose one; a one-handler event is turned
    // off by registering an empty name.
    if (event_ != kEventMainLoop && event_ != kEventMouse) {
      KS_LOG_AS(LOG_WARNING, "CmdUnregisterEventHandler::Do", "Unsupported event '%s'.", event.c_str());
      return false;
    }
    return Redo();
  }

  bool Redo() override {
    // Do lets only mainLoop and mouseEvent through, so the else branch is the mouse case.
    if (event_ == kEventMainLoop) {
      if (TGameControl* game = GetGameControl()) game->RemoveMainLoopHandler(handler_);
    } else if (TMasterControl* master = GetMasterControl()) {
      master->RemoveMouseEventHandler(handler_);
    }
    return true;
  }

 private:
  int event_ = -1;
  std::string handler_;
};

class CmdRegisterHookFunction : public TCommand {
 public:
  static constexpr const char* kName = "registerHookFunction";
  static constexpr const char* kEntryName = "lua_CmdRegisterHookFunction";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.description = "Registers a hook function for a specific operation.";
    AddNameArguments(syntax, "hook", "hookFunction");
  }

  bool Do() override {
    const std::string hook = StringArgument(0);
    function_ = StringArgument(1);
    // Unlike event handlers, the hook function's name is stored without the separator check.
    hook_ = IndexOfName(kHookNames, hook);
    if (hook_ < 0) {
      KS_LOG_AS(LOG_WARNING, "CmdRegisterHookFunction::Do", "Unsupported hook '%s'.", hook.c_str());
      return false;
    }
    return Redo();
  }

  bool Redo() override {
    ReportMissingFunctionAgain(function_);
    // The final else covers kHookTextPosition, the only index left once Do has refused -1.
    if (hook_ == kHookActionText) {
      TMasterControl* master = GetMasterControl();
      // The action-text hook is kept by the master control's interaction state; with no master
      // control or no interaction, it is skipped silently.
      if (TInteractionState* interaction = master ? master->GetInteraction() : nullptr)
        interaction->SetActionTextHook(function_);
    } else if (hook_ == kHookAnimationIndex) {
      TGCharacter::SetAnimationIndexHook(function_);
    } else {
      TGText::SetTextPositionHook(function_);
    }
    return true;
  }

 private:
  int hook_ = -1;
  std::string function_;
};

}  // namespace

// Declared in playerCommandList.h and registered by playercommands.cpp.
const TCommandDefinition kCmdRegisterEventHandler = DefineCommand<CmdRegisterEventHandler>();
const TCommandDefinition kCmdUnregisterEventHandler = DefineCommand<CmdUnregisterEventHandler>();
const TCommandDefinition kCmdRegisterHookFunction = DefineCommand<CmdRegisterHookFunction>();
