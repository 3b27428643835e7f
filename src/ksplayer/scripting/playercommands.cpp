// Registration of the player commands, in the order scripts have always
// found them in.
#include "ksplayer/scripting/playercommands.h"

#include "kscommon/scripting/kesLua.h"
#include "ksplayer/scripting/playerCommandList.h"

namespace {

// Commands are registered in this array's order; a new command needs its definition declared in
// playerCommandList.h and an entry added here.
const TCommandDefinition* const kPlayerCommands[] = {
    &kCmdStartAction,          &kCmdStopAction,           &kCmdStartAnimation,
    &kCmdStopAnimation,        &kCmdGetVolume,            &kCmdSetVolume,
    &kCmdGetCursorPos,         &kCmdSetCursorPos,         &kCmdCreateScreenshot,
    &kCmdRegisterEventHandler, &kCmdUnregisterEventHandler, &kCmdRegisterHookFunction,
    &kCmdGetSteamStat,         &kCmdSetSteamStat,         &kCmdResetSteamStats,
    &kCmdGetSteamAchievement,  &kCmdSetSteamAchievement,  &kCmdStartDefaultBrowser,
    &kCmdGetProperty,          &kCmdStartSound,           &kCmdStopSound,
    &kCmdGetSoundId,           &kCmdGetSoundProperty,     &kCmdSetSoundProperty,
    &kCmdToggleSoundPause,     &kCmdSetWindowTitle,       &kCmdGetWindowBrightness,
    &kCmdSetWindowBrightness,  &kCmdReplaceGame,
};

}  // namespace

// InitScripting comes first, because the Lua state fetched next is the one every command is
// registered into; each command also joins the "KesPlayerCmds" doc group.
void RegisterPlayerCommands(TKestrovane& project, const std::string& userDir) {
  InitScripting(project, userDir);
  lua_State* L = GetLuaState();
  for (const TCommandDefinition* command : kPlayerCommands) {
    RegisterScriptCommand(L, *command);
    AddCommandToDocGroup(command->name, "KesPlayerCmds");
  }
  // The command functions are the engine's, never a game's script variables.
  RecordBuiltinGlobals();
}

// Shuts down the command framework that RegisterPlayerCommands filled.
void ShutdownPlayerCommands() { ShutdownCommandFramework(); }
