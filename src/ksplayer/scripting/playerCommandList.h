// The player's script commands, one definition each (command.h), grouped by
// the file that defines them. playercommands.cpp registers them in the
// order scripts have always found them in.
#pragma once

#include "kscommon/scripting/command.h"

// actionCommands.cpp
extern const TCommandDefinition kCmdStartAction;
// The stop commands set no result; the start commands answer the active object or an empty object.
extern const TCommandDefinition kCmdStopAction;
extern const TCommandDefinition kCmdStartAnimation;
extern const TCommandDefinition kCmdStopAnimation;

// soundCommands.cpp
extern const TCommandDefinition kCmdGetVolume;
// A definition declared here reaches scripts only once it is also in kPlayerCommands in
// playercommands.cpp.
extern const TCommandDefinition kCmdSetVolume;
extern const TCommandDefinition kCmdStartSound;
extern const TCommandDefinition kCmdStopSound;
extern const TCommandDefinition kCmdGetSoundId;
extern const TCommandDefinition kCmdGetSoundProperty;
extern const TCommandDefinition kCmdSetSoundProperty;
extern const TCommandDefinition kCmdToggleSoundPause;

// windowCommands.cpp
extern const TCommandDefinition kCmdGetCursorPos;
// The groups follow the defining files, not the registration order, which kPlayerCommands sets.
extern const TCommandDefinition kCmdSetCursorPos;
extern const TCommandDefinition kCmdCreateScreenshot;
extern const TCommandDefinition kCmdSetWindowTitle;
extern const TCommandDefinition kCmdGetWindowBrightness;
extern const TCommandDefinition kCmdSetWindowBrightness;

// eventCommands.cpp
extern const TCommandDefinition kCmdRegisterEventHandler;
// unregisterEventHandler accepts only "mainLoop" and "mouseEvent"; the other events are turned off
// by registering an empty name.
extern const TCommandDefinition kCmdUnregisterEventHandler;
extern const TCommandDefinition kCmdRegisterHookFunction;

// steamCommands.cpp
extern const TCommandDefinition kCmdGetSteamStat;
extern const TCommandDefinition kCmdSetSteamStat;
extern const TCommandDefinition kCmdResetSteamStats;
extern const TCommandDefinition kCmdGetSteamAchievement;
extern const TCommandDefinition kCmdSetSteamAchievement;

// propertyCommands.cpp
extern const TCommandDefinition kCmdStartDefaultBrowser;
// Like every declaration here, each of these needs a definition in its file and an entry in
// kPlayerCommands.
extern const TCommandDefinition kCmdGetProperty;
extern const TCommandDefinition kCmdReplaceGame;
