// The action-part command table: every command number an action part can
// name, with its name and the group of commands it belongs to, and the
// handler that runs it. The interpreter asks the table for the handler of
// each part; a number without a command, or one whose group has not
// registered its handler, is passed over without any effect.
//
// Each group registers its handlers from its own file, in one function
// called when the table is first used (actionCommandGroups.cpp lists them):
//
//   void RegisterMediaCommands(TActionCommandTable& table) {
//     TActionCommandGroupRegistrar group(table, eMediaCommands);
//     group.Add(eCmdPlaySound, &PlaySound);
//     ...
//   }
//
// A handler is a plain function of the call (actionCall.h); the registrar
// refuses, with an error, a number that is not its group's.
#pragma once

#include <array>

class TActionCall;

using TActionCommand = void (*)(TActionCall& call);

// The command numbers (ActionPartCommand). Numbers not listed are passed over.
enum TActionPartCommand : int {
  eCmdElse = 5,
  eCmdEndIf = 6,
  eCmdChangeScene = 10,
  eCmdChangeCharacter = 12,
  eCmdStartDialog = 13,
  eCmdEndDialog = 14,
  eCmdStopCurrentAction = 16,
  eCmdStartStopAnimation = 19,
  eCmdWaitForAnimation = 22,
  eCmdSayText = 23,
  eCmdPlaySound = 24,
  eCmdPause = 30,
  eCmdWalkToObject = 31,
  eCmdWaitForCharacter = 32,
  eCmdSetCommand = 45,
  eCmdShowScene = 46,
  eCmdWalkToPoint = 47,
  eCmdScrollToObject = 48,
  eCmdScrollToPoint = 49,
  eCmdPlaceCharacterAtObject = 50,
  eCmdChangeOutfit = 51,
  eCmdChangeCommentSet = 52,
  eCmdChangeLanguage = 53,
  eCmdShowCharacter = 54,
  eCmdQuitGame = 55,
  eCmdShowHideInterface = 56,
  eCmdSetCharacterDirection = 58,
  eCmdSetSceneMusic = 59,
  eCmdSetScrollCharacter = 60,
  eCmdPlayMovie = 66,
  eCmdIfValue = 69,
  eCmdSetValue = 70,
  eCmdDisplayText = 71,
  eCmdPlaySoundLooped = 72,
  eCmdStopSound = 73,
  eCmdSetSoundProperties = 77,
  eCmdJumpToPart = 78,
  eCmdIfCurrentCharacter = 79,
  eCmdClearItems = 80,
  eCmdGiveAllItems = 81,
  eCmdSetCharacterSpeed = 82,
  eCmdSetRandomValue = 83,
  eCmdIfCharacterInScene = 84,
  eCmdFollowCharacter = 85,
  eCmdStopFollowing = 86,
  eCmdStopWalking = 87,
  eCmdSetWalkingSound = 88,
  eCmdSetCharacterFont = 89,
  eCmdReplaceInterface = 90,
  eCmdIfLanguage = 92,
  eCmdSetCursor = 94,
  eCmdIfCommand = 95,
  eCmdWalkToPointAlt = 96,
  eCmdWalkToObjectAlt = 97,
  eCmdSetCharacterActive = 98,
  eCmdSaveObject = 99,
  eCmdClickSavedObject = 100,
  eCmdIfCurrentObject = 103,
  eCmdHighlightObject = 105,
  eCmdClearSavedObject = 106,
  eCmdSkipText = 107,
  eCmdSetFadeEffect = 110,
  eCmdFadeObject = 111,
  eCmdFadeInterface = 112,
  eCmdSetLightMap = 114,
  eCmdSetBrightness = 115,
  eCmdFadeCharacter = 116,
  eCmdSetUsedItem = 117,
  eCmdWalkToObjectAndWait = 119,
  eCmdDeleteSavegame = 121,
  eCmdIfSavegameExists = 123,
  eCmdSetAnimationIndex = 124,
  eCmdWaitForSound = 125,
  eCmdSetHorizontalScrollRange = 126,
  eCmdSetVerticalScrollRange = 127,
  eCmdKeepObjects = 130,
  eCmdSetTextOutput = 131,
  eCmdPlaceCharacterAtPosition = 132,
  eCmdSetWaySystem = 133,
  eCmdSetFirstFrame = 134,
  eCmdSetLastFrame = 135,
  eCmdSetTextSpeed = 136,
  eCmdExecuteScript = 137,
  eCmdExecuteLuaString = 138,
  eCmdSetCondition = 139,
  eCmdIfCondition = 140,
  eCmdHideCursor = 141,
  eCmdHideInterfaces = 142,
  eCmdQuake = 143,
  eCmdCutscene = 144,
  eCmdLoadSaveAutosave = 145,
  eCmdLoadSaveGame = 146,
  eCmdSetVolume = 147,
  eCmdStartStopAction = 148,
  eCmdPreloadUnloadAnimation = 149,
  eCmdAddRemoveItem = 150,
  eCmdScrollSavegames = 151,
  eCmdSetAnimationPosition = 152,
  eCmdSnoop = 153,
  eCmdPreloadUnloadCharacter = 154,
  eCmdDisplayObjectText = 155,
  eCmdRemoveObjectText = 156,
};

// The highest command number; every number above it is passed over.
inline constexpr int kLastActionPartCommand = 156;

// Who builds the commands of a number.
enum TActionCommandGroup : int {
  eNoCommand = 0,  // a number without a command: passed over
  eControlCommands,          // if-blocks, values, conditions, jumps, pauses, actions, scripts, cut-scenes, quitting
  eCharacterSceneCommands,   // characters and scenes
  eMediaCommands,            // texts, sounds, movies and animations
  eInterfaceCommands,        // interfaces, items, dialogs and savegames
};

class TActionCommandTable {
 public:
  // The handler of a number; null (pass over) for any number without a
  // command or without a registered handler, negative ones included.
  TActionCommand Find(int number) const {
    return number >= 0 && number <= kLastActionPartCommand ? handlers_[number] : nullptr;
  }
  // The command's name ("PAUSE"); empty for a number without a command.
  static const char* Name(int number);
  static TActionCommandGroup Group(int number);

  // Installs the handler of a command of that group; false, with an error
  // logged, when the number is not one of the group's.
  bool Register(TActionCommandGroup group, int number, TActionCommand handler);

 private:
  std::array<TActionCommand, kLastActionPartCommand + 1> handlers_{};
};

// The one table, filled by every group when it is first used.
const TActionCommandTable& ActionCommands();

// What a group's registration function uses: Add for each of its commands.
class TActionCommandGroupRegistrar {
 public:
  TActionCommandGroupRegistrar(TActionCommandTable& table, TActionCommandGroup group) : table_(table), group_(group) {}
  bool Add(int number, TActionCommand handler) { return table_.Register(group_, number, handler); }

 private:
  TActionCommandTable& table_;
  TActionCommandGroup group_;
};
