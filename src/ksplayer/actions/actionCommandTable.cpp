// The command numbers with their names and groups, and the handler table.
#include "ksplayer/actions/actionCommandTable.h"

#include "baselib/log.h"

namespace {

// One entry per command number. A default entry, with an empty name and eNoCommand, marks a number
// that has no command, so Name gives "" and Group gives eNoCommand for it.
struct TCommandInfo {
  const char* name = "";
  TActionCommandGroup group = eNoCommand;
};

using TCommandInfos = std::array<TCommandInfo, kLastActionPartCommand + 1>;

// Runs at compile time. It starts from all-default entries and fills in only the listed numbers;
// any number left out stays a pass-over entry. If a number is set twice, the later set wins.
constexpr TCommandInfos MakeCommandInfos() {
  TCommandInfos infos{};
  // Indexes the array directly. The result is a constexpr table, so a number above
  // kLastActionPartCommand would stop compilation instead of writing past the array.
  auto set = [&infos](int number, const char* name, TActionCommandGroup group) { infos[number] = {name, group}; };
  set(eCmdElse, "ELSE", eControlCommands);
  set(eCmdEndIf, "END_IF", eControlCommands);
  set(eCmdChangeScene, "CHANGE_SCENE", eCharacterSceneCommands);
  set(eCmdChangeCharacter, "CHANGE_CHARACTER", eCharacterSceneCommands);
  set(eCmdStartDialog, "START_DIALOG", eInterfaceCommands);
  set(eCmdEndDialog, "END_DIALOG", eInterfaceCommands);
  set(eCmdStopCurrentAction, "STOP_CURRENT_ACTION", eControlCommands);
  set(eCmdStartStopAnimation, "START_STOP_ANIMATION", eMediaCommands);
  set(eCmdWaitForAnimation, "WAIT_FOR_ANIMATION", eMediaCommands);
  set(eCmdSayText, "SAY_TEXT", eMediaCommands);
  set(eCmdPlaySound, "PLAY_SOUND", eMediaCommands);
  set(eCmdPause, "PAUSE", eControlCommands);
  set(eCmdWalkToObject, "WALK_TO_OBJECT", eCharacterSceneCommands);
  set(eCmdWaitForCharacter, "WAIT_FOR_CHARACTER", eCharacterSceneCommands);
  set(eCmdSetCommand, "SET_COMMAND", eInterfaceCommands);
  set(eCmdShowScene, "SHOW_SCENE", eCharacterSceneCommands);
  set(eCmdWalkToPoint, "WALK_TO_POINT", eCharacterSceneCommands);
  set(eCmdScrollToObject, "SCROLL_TO_OBJECT", eCharacterSceneCommands);
  set(eCmdScrollToPoint, "SCROLL_TO_POINT", eCharacterSceneCommands);
  set(eCmdPlaceCharacterAtObject, "PLACE_CHARACTER_AT_OBJECT", eCharacterSceneCommands);
  set(eCmdChangeOutfit, "CHANGE_OUTFIT", eCharacterSceneCommands);
  set(eCmdChangeCommentSet, "CHANGE_COMMENT_SET", eCharacterSceneCommands);
  set(eCmdChangeLanguage, "CHANGE_LANGUAGE", eInterfaceCommands);
  set(eCmdShowCharacter, "SHOW_CHARACTER", eCharacterSceneCommands);
  set(eCmdQuitGame, "QUIT_GAME", eControlCommands);
  set(eCmdShowHideInterface, "SHOW_HIDE_INTERFACE", eInterfaceCommands);
  set(eCmdSetCharacterDirection, "SET_CHARACTER_DIRECTION", eCharacterSceneCommands);
  set(eCmdSetSceneMusic, "SET_SCENE_MUSIC", eMediaCommands);
  set(eCmdSetScrollCharacter, "SET_SCROLL_CHARACTER", eCharacterSceneCommands);
  set(eCmdPlayMovie, "PLAY_MOVIE", eMediaCommands);
  set(eCmdIfValue, "IF_VALUE", eControlCommands);
  set(eCmdSetValue, "SET_VALUE", eControlCommands);
  set(eCmdDisplayText, "DISPLAY_TEXT", eMediaCommands);
  set(eCmdPlaySoundLooped, "PLAY_SOUND_LOOPED", eMediaCommands);
  set(eCmdStopSound, "STOP_SOUND", eMediaCommands);
  set(eCmdSetSoundProperties, "SET_SOUND_PROPERTIES", eMediaCommands);
  set(eCmdJumpToPart, "JUMP_TO_PART", eControlCommands);
  set(eCmdIfCurrentCharacter, "IF_CURRENT_CHARACTER", eControlCommands);
  set(eCmdClearItems, "CLEAR_ITEMS", eInterfaceCommands);
  set(eCmdGiveAllItems, "GIVE_ALL_ITEMS", eInterfaceCommands);
  set(eCmdSetCharacterSpeed, "SET_CHARACTER_SPEED", eCharacterSceneCommands);
  set(eCmdSetRandomValue, "SET_RANDOM_VALUE", eControlCommands);
  set(eCmdIfCharacterInScene, "IF_CHARACTER_IN_SCENE", eControlCommands);
  set(eCmdFollowCharacter, "FOLLOW_CHARACTER", eCharacterSceneCommands);
  set(eCmdStopFollowing, "STOP_FOLLOWING", eCharacterSceneCommands);
  set(eCmdStopWalking, "STOP_WALKING", eCharacterSceneCommands);
  set(eCmdSetWalkingSound, "SET_WALKING_SOUND", eCharacterSceneCommands);
  set(eCmdSetCharacterFont, "SET_CHARACTER_FONT", eCharacterSceneCommands);
  set(eCmdReplaceInterface, "REPLACE_INTERFACE", eInterfaceCommands);
  set(eCmdIfLanguage, "IF_LANGUAGE", eControlCommands);
  set(eCmdSetCursor, "SET_CURSOR", eInterfaceCommands);
  set(eCmdIfCommand, "IF_COMMAND", eControlCommands);
  set(eCmdWalkToPointAlt, "WALK_TO_POINT_ALT", eCharacterSceneCommands);
  set(eCmdWalkToObjectAlt, "WALK_TO_OBJECT_ALT", eCharacterSceneCommands);
  set(eCmdSetCharacterActive, "SET_CHARACTER_ACTIVE", eCharacterSceneCommands);
  set(eCmdSaveObject, "SAVE_OBJECT", eInterfaceCommands);
  set(eCmdClickSavedObject, "CLICK_SAVED_OBJECT", eInterfaceCommands);
  set(eCmdIfCurrentObject, "IF_CURRENT_OBJECT", eControlCommands);
  set(eCmdHighlightObject, "HIGHLIGHT_OBJECT", eInterfaceCommands);
  set(eCmdClearSavedObject, "CLEAR_SAVED_OBJECT", eInterfaceCommands);
  set(eCmdSkipText, "SKIP_TEXT", eMediaCommands);
  set(eCmdSetFadeEffect, "SET_FADE_EFFECT", eCharacterSceneCommands);
  set(eCmdFadeObject, "FADE_OBJECT", eCharacterSceneCommands);
  set(eCmdFadeInterface, "FADE_INTERFACE", eInterfaceCommands);
  set(eCmdSetLightMap, "SET_LIGHT_MAP", eCharacterSceneCommands);
  set(eCmdSetBrightness, "SET_BRIGHTNESS", eCharacterSceneCommands);
  set(eCmdFadeCharacter, "FADE_CHARACTER", eCharacterSceneCommands);
  set(eCmdSetUsedItem, "SET_USED_ITEM", eInterfaceCommands);
  set(eCmdWalkToObjectAndWait, "WALK_TO_OBJECT_AND_WAIT", eCharacterSceneCommands);
  set(eCmdDeleteSavegame, "DELETE_SAVEGAME", eInterfaceCommands);
  set(eCmdIfSavegameExists, "IF_SAVEGAME_EXISTS", eControlCommands);
  set(eCmdSetAnimationIndex, "SET_ANIMATION_INDEX", eCharacterSceneCommands);
  set(eCmdWaitForSound, "WAIT_FOR_SOUND", eMediaCommands);
  set(eCmdSetHorizontalScrollRange, "SET_HORIZONTAL_SCROLL_RANGE", eCharacterSceneCommands);
  set(eCmdSetVerticalScrollRange, "SET_VERTICAL_SCROLL_RANGE", eCharacterSceneCommands);
  set(eCmdKeepObjects, "KEEP_OBJECTS", eCharacterSceneCommands);
  set(eCmdSetTextOutput, "SET_TEXT_OUTPUT", eMediaCommands);
  set(eCmdPlaceCharacterAtPosition, "PLACE_CHARACTER_AT_POSITION", eCharacterSceneCommands);
  set(eCmdSetWaySystem, "SET_WAY_SYSTEM", eCharacterSceneCommands);
  set(eCmdSetFirstFrame, "SET_FIRST_FRAME", eMediaCommands);
  set(eCmdSetLastFrame, "SET_LAST_FRAME", eMediaCommands);
  set(eCmdSetTextSpeed, "SET_TEXT_SPEED", eMediaCommands);
  set(eCmdExecuteScript, "EXECUTE_SCRIPT", eControlCommands);
  set(eCmdExecuteLuaString, "EXECUTE_LUA_STRING", eControlCommands);
  set(eCmdSetCondition, "SET_CONDITION", eControlCommands);
  set(eCmdIfCondition, "IF_CONDITION", eControlCommands);
  set(eCmdHideCursor, "HIDE_CURSOR", eInterfaceCommands);
  set(eCmdHideInterfaces, "HIDE_INTERFACES", eInterfaceCommands);
  set(eCmdQuake, "QUAKE", eCharacterSceneCommands);
  set(eCmdCutscene, "CUTSCENE", eControlCommands);
  set(eCmdLoadSaveAutosave, "LOAD_SAVE_AUTOSAVE", eInterfaceCommands);
  set(eCmdLoadSaveGame, "LOAD_SAVE_GAME", eInterfaceCommands);
  set(eCmdSetVolume, "SET_VOLUME", eMediaCommands);
  set(eCmdStartStopAction, "START_STOP_ACTION", eControlCommands);
  set(eCmdPreloadUnloadAnimation, "PRELOAD_UNLOAD_ANIMATION", eMediaCommands);
  set(eCmdAddRemoveItem, "ADD_REMOVE_ITEM", eInterfaceCommands);
  set(eCmdScrollSavegames, "SCROLL_SAVEGAMES", eInterfaceCommands);
  set(eCmdSetAnimationPosition, "SET_ANIMATION_POSITION", eMediaCommands);
  set(eCmdSnoop, "SNOOP", eCharacterSceneCommands);
  set(eCmdPreloadUnloadCharacter, "PRELOAD_UNLOAD_CHARACTER", eCharacterSceneCommands);
  set(eCmdDisplayObjectText, "DISPLAY_OBJECT_TEXT", eMediaCommands);
  set(eCmdRemoveObjectText, "REMOVE_OBJECT_TEXT", eMediaCommands);
  return infos;
}

// Built once at compile time, so Name and Group need no setup at run time. Registration run during
// the first ActionCommands call can therefore already check groups against this table.
constexpr TCommandInfos kCommandInfos = MakeCommandInfos();

// The bounds check guards the array. Info(-3) and Info(200) both give the static default entry, so
// callers get "" and eNoCommand without indexing. Info(7) is in range but unlisted, so it gives
// the array's own default entry, with the same result.
const TCommandInfo& Info(int number) {
  static const TCommandInfo none;
  return number >= 0 && number <= kLastActionPartCommand ? kCommandInfos[number] : none;
}

}  // namespace

// Calls every group's registration function. ActionCommands calls it once, on the table it is
// filling.
void RegisterActionCommandGroups(TActionCommandTable& table);

const char* TActionCommandTable::Name(int number) { return Info(number).name; }

TActionCommandGroup TActionCommandTable::Group(int number) { return Info(number).group; }

// A handler is installed only when the table's group for the number is the group named by the
// caller. For example, Register(eMediaCommands, eCmdPause, h) is refused because PAUSE belongs to
// eControlCommands: an error is logged, false is returned and the slot keeps its handler.
// Registering the same number again replaces the earlier handler. A null handler is accepted, and
// the command then stays passed over.
bool TActionCommandTable::Register(TActionCommandGroup group, int number, TActionCommand handler) {
  // The eNoCommand test is needed. Without it, Register(eNoCommand, 7, h) would match the default
  // group of unlisted number 7 and install a handler for a number that has no command.
  if (group == eNoCommand || Group(number) != group) {
    LOG_ERR("Action-part command %d is not one of the commands of group %d; its handler is not registered", number,
            static_cast<int>(group));
    return false;
  }
  // The index is in range here. Group returns a group other than eNoCommand only for numbers 0 to
  // kLastActionPartCommand, and the check above refuses eNoCommand itself.
  handlers_[number] = handler;
  return true;
}

// The function-local static is initialized on the first call only, and C++ makes that
// initialization thread-safe. Every later call returns the same table, which lives until the
// program ends.
const TActionCommandTable& ActionCommands() {
  static const TActionCommandTable table = [] {
    // The table is filled in a local object and then handed to the const static. Every handler is
    // therefore installed before any caller can see the table, and nothing can change it
    // afterwards.
    TActionCommandTable filled;
    RegisterActionCommandGroups(filled);
    return filled;
  }();
  return table;
}
