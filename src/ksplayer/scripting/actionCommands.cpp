// startAction, stopAction, startAnimation and stopAnimation: scripts hand
// project actions and animations to the running-action and running-
// animation machinery and get the active object that stands for the run.
// An object argument may be an object value, an object path or an id text;
// one that names nothing is refused by the parser.
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/animations/animationObject.h"
#include "ksplayer/scripting/playerCommandList.h"

namespace {

// Every command in this file takes its object as required argument 0 in this form, a link argument
// with its name and help text, so Do can read it with Argument(0) and GetLink.
void AddObjectArgument(TArgSyntax& syntax, const char* name, const char* text) {
  syntax.AddArg(kArgLink, true);
  syntax.AddArgDoc(name, text);
}

class CmdStartAction : public TCommand {
 public:
  static constexpr const char* kName = "startAction";
  static constexpr const char* kEntryName = "lua_CmdStartAction";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.description = "Starts an action; an action that already runs is not started again.";
    AddObjectArgument(syntax, "action", "The action to start.");
    syntax.AddResult("kestrovaneObject", "The active action, or an empty object when nothing was started.");
  }

  // Do reads the arguments once into fields and leaves the work to Redo, so a redo acts on the
  // same stored object without parsing again; when Argument(0) yields nothing, action_ stays an
  // empty handle.
  bool Do() override {
    if (const TArgValue* object = Argument(0)) action_ = object->GetLink();
    return Redo();
  }
  bool Redo() override {
    // AddRunningAction answers null when nothing was started, such as for an action that already
    // runs; the result is then an empty object, as the result text of BuildSyntax says.
    TGAction* running = TGAction::AddRunningAction(action_);
    result_.SetLink(running ? running->GetActiveObject() : TObjectHandle());
    return true;
  }

 private:
  // Set by Do and read by every later Redo.
  TObjectHandle action_;
};

class CmdStopAction : public TCommand {
 public:
  static constexpr const char* kName = "stopAction";
  static constexpr const char* kEntryName = "lua_CmdStopAction";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.description = "Stops a running action, given by the active action startAction answered.";
    AddObjectArgument(syntax, "action", "The active action to stop.");
  }

  bool Do() override {
    if (const TArgValue* object = Argument(0)) action_ = object->GetLink();
    return Redo();
  }
  bool Redo() override {
    // By the active copy: an Actions object stops nothing.
    TGAction::DeleteRunningAction(action_, false);
    return true;
  }

 private:
  TObjectHandle action_;
};

class CmdStartAnimation : public TCommand {
 public:
  static constexpr const char* kName = "startAnimation";
  static constexpr const char* kEntryName = "lua_CmdStartAnimation";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.description = "Starts an animation; one that already runs is not started again.";
    AddObjectArgument(syntax, "animation", "The animation to start.");
    syntax.AddArg(kArgBool, false);
    syntax.AddArgDoc("reverse", "true plays the frames in reverse order (default false).");
    syntax.AddResult("kestrovaneObject", "The active animation, or an empty object when nothing was started.");
  }

  // reverse_ falls back to false when the optional second argument is missing.
  bool Do() override {
    if (const TArgValue* object = Argument(0)) animation_ = object->GetLink();
    reverse_ = BoolArgument(1, false);
    return Redo();
  }
  bool Redo() override {
    // As with startAction, a null answer means nothing was started and gives an empty object as
    // the result.
    TGAnimation* started = StartAnimationObject(animation_, reverse_);
    result_.SetLink(started ? started->GetActiveObject() : TObjectHandle());
    return true;
  }

 private:
  TObjectHandle animation_;
  bool reverse_ = false;
};

class CmdStopAnimation : public TCommand {
 public:
  static constexpr const char* kName = "stopAnimation";
  static constexpr const char* kEntryName = "lua_CmdStopAnimation";

  static void BuildSyntax(TArgSyntax& syntax) {
    syntax.description = "Stops an animation.";
    AddObjectArgument(syntax, "animation", "The animation to stop.");
  }

  // The stop commands set no result; Redo only hands the stored object on.
  bool Do() override {
    if (const TArgValue* object = Argument(0)) animation_ = object->GetLink();
    return Redo();
  }
  bool Redo() override {
    StopAnimationObject(animation_);
    return true;
  }

 private:
  TObjectHandle animation_;
};

}  // namespace

// Each command class becomes one definition here; playerCommandList.h declares them, and
// playercommands.cpp registers them through its kPlayerCommands array.
const TCommandDefinition kCmdStartAction = DefineCommand<CmdStartAction>();
const TCommandDefinition kCmdStopAction = DefineCommand<CmdStopAction>();
const TCommandDefinition kCmdStartAnimation = DefineCommand<CmdStartAnimation>();
const TCommandDefinition kCmdStopAnimation = DefineCommand<CmdStopAnimation>();
