// The Steam statistics and achievement commands. Each forwards to the
// master control's Steam link; without the Steam library (or without a link
// at all) the commands still run and answer -1 or false, never an error.
#include "ksplayer/scripting/playerCommandList.h"
#include "ksplayer/scripting/playerServices.h"
#include "mmedialib/steamSdk.h"

namespace {

// Appended to every command's description by DescribeSteamCommand. It starts with a blank because
// it is joined straight onto the end of the description text.
constexpr const char* kSteamNote =
    " Works only when the Steam library was loaded and a Steam account for the game exists.";

// Every command that names a statistic or achievement reads this argument back as
// StringArgument(0), so it must be the first argument added to the syntax.
void AddApiNameArgument(TArgSyntax& syntax) {
  syntax.AddArg(kArgString, true);
  syntax.AddArgDoc("apiName", "The API name of the statistic or achievement in the game's Steam account.");
}

// Shared by all five commands: the same version, and the given description with kSteamNote joined
// directly after it.
void DescribeSteamCommand(TArgSyntax& syntax, const char* description) {
  syntax.SetVersion("3.6");
  syntax.description = std::string(description) + kSteamNote;
}

class CmdGetSteamStat : public TCommand {
 public:
  static constexpr const char* kName = "getSteamStat";
  static constexpr const char* kEntryName = "lua_CmdGetSteamStat";

  static void BuildSyntax(TArgSyntax& syntax) {
    DescribeSteamCommand(syntax, "Returns the requested steam stat.");
    AddApiNameArgument(syntax);
    syntax.AddResult("stat", "The integer value of the stat or -1 if the stat could not be retrieved.");
  }

  // Do only copies the arguments into members; Redo works from those members alone, so the command
  // can run again without its arguments.
  bool Do() override {
    apiName_ = StringArgument(0);
    return Redo();
  }
  bool Redo() override {
    // Without a link the answer is -1, the same as for a stat Steam could not deliver. Redo still
    // returns true, so a missing link never turns into a script error.
    TSteamSDK* steam = CommandSteam();
    result_.SetInt(steam ? steam->GetStat(apiName_) : -1);
    return true;
  }

 private:
  std::string apiName_;
};

class CmdSetSteamStat : public TCommand {
 public:
  static constexpr const char* kName = "setSteamStat";
  static constexpr const char* kEntryName = "lua_CmdSetSteamStat";

  static void BuildSyntax(TArgSyntax& syntax) {
    DescribeSteamCommand(syntax, "Sets the specified steam stat to the given value.");
    AddApiNameArgument(syntax);
    syntax.AddArg(kArgInt, true);
    syntax.AddArgDoc("value", "The new value.");
    syntax.AddResult("success", "true when Steam took and stored the value.");
  }

  bool Do() override {
    apiName_ = StringArgument(0);
    // The second argument is the value; should it be absent, IntArgument falls back to 0.
    value_ = IntArgument(1, 0);
    return Redo();
  }
  bool Redo() override {
    TSteamSDK* steam = CommandSteam();
    // The && skips SetStat when there is no link, and the answer is then false.
    result_.SetBool(steam && steam->SetStat(apiName_, value_));
    return true;
  }

 private:
  std::string apiName_;
  int value_ = 0;
};

class CmdResetSteamStats : public TCommand {
 public:
  static constexpr const char* kName = "resetSteamStats";
  static constexpr const char* kEntryName = "lua_CmdResetSteamStats";

  static void BuildSyntax(TArgSyntax& syntax) {
    DescribeSteamCommand(syntax, "Resets all steam stats.");
    // The only argument, and optional: BoolArgument(0, false) in Do gives false when the script
    // leaves it out.
    syntax.AddArg(kArgBool, false);
    syntax.AddArgDoc("resetAchievements", "true clears the achievements too (default false).");
    syntax.AddResult("success", "true when Steam reset the statistics.");
  }

  bool Do() override {
    resetAchievements_ = BoolArgument(0, false);
    return Redo();
  }
  bool Redo() override {
    TSteamSDK* steam = CommandSteam();
    // False both without a link and when ResetAllStats reports a failure.
    result_.SetBool(steam && steam->ResetAllStats(resetAchievements_));
    return true;
  }

 private:
  bool resetAchievements_ = false;
};

class CmdGetSteamAchievement : public TCommand {
 public:
  static constexpr const char* kName = "getSteamAchievement";
  static constexpr const char* kEntryName = "lua_CmdGetSteamAchievement";

  static void BuildSyntax(TArgSyntax& syntax) {
    DescribeSteamCommand(syntax, "Gets current state of an achievement.");
    AddApiNameArgument(syntax);
    syntax.AddResult("achievement", "true when it is done; false also when it could not be read.");
  }

  bool Do() override {
    apiName_ = StringArgument(0);
    return Redo();
  }
  bool Redo() override {
    TSteamSDK* steam = CommandSteam();
    // One false covers three cases: no link, an achievement not yet done, and one that could not
    // be read.
    result_.SetBool(steam && steam->GetAchievement(apiName_));
    return true;
  }

 private:
  std::string apiName_;
};

class CmdSetSteamAchievement : public TCommand {
 public:
  static constexpr const char* kName = "setSteamAchievement";
  static constexpr const char* kEntryName = "lua_CmdSetSteamAchievement";

  static void BuildSyntax(TArgSyntax& syntax) {
    DescribeSteamCommand(syntax, "Sets an achievement to done.");
    AddApiNameArgument(syntax);
    // The flag is looked up as "clear" in Do; "clr" is its other name.
    syntax.AddFlag("clr", "clear", kArgBool, false);
    syntax.AddFlagDoc("clear", "true clears the achievement instead (default false).", "", "");
    syntax.AddResult("success", "true when Steam took and stored the change.");
  }

  bool Do() override {
    apiName_ = StringArgument(0);
    // Without the flag clear_ keeps its initial false, so the default is to set the achievement.
    if (const TArgValue* clear = Flag("clear")) clear_ = clear->GetBool();
    return Redo();
  }
  bool Redo() override {
    TSteamSDK* steam = CommandSteam();
    // clear_ picks which of the two Steam calls runs; with no link neither is called and the
    // answer is false.
    result_.SetBool(steam && (clear_ ? steam->ClearAchievement(apiName_) : steam->SetAchievement(apiName_)));
    return true;
  }

 private:
  std::string apiName_;
  bool clear_ = false;
};

}  // namespace

// Only these five definitions are visible outside the file; the command classes themselves stay in
// the anonymous namespace.
const TCommandDefinition kCmdGetSteamStat = DefineCommand<CmdGetSteamStat>();
const TCommandDefinition kCmdSetSteamStat = DefineCommand<CmdSetSteamStat>();
const TCommandDefinition kCmdResetSteamStats = DefineCommand<CmdResetSteamStats>();
const TCommandDefinition kCmdGetSteamAchievement = DefineCommand<CmdGetSteamAchievement>();
const TCommandDefinition kCmdSetSteamAchievement = DefineCommand<CmdSetSteamAchievement>();
