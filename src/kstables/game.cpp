// Schema of the game object: the game's settings, the links to every
// top-level list of the project and, in savegames, the global run-time state
// of the running game. Its new-object callback builds the defaults of a new
// game; its after-read callback resets the savegame-only settings after a
// project file is read.
#include "kstables/game.h"

#include <iterator>
#include <string>

#include "baselib/random.h"
#include "datastruct/kestrovane.h"
#include "datastruct/objecthandle.h"
#include "kstables/schemas.h"

TTypeGroup& GetGameTypeGroup() {
  // Unlike the table groups, this one is constructed without a storage mode argument and with only
  // two trailing bounds.
  static TTypeGroup group(xmlname::Game, eGame, -1, -1);
  return group;
}

namespace {

// Field and LinkField rows live only in project files; StateField rows say where they are kept,
// eSavegame for state written only to savegames and eBoth for settings kept in projects and
// savegames alike, each with its own savegame version range. The four mouse-mode int rows end at
// version 171, the version at which the middle-click and mouse-wheel action links begin.
constexpr TFieldSpec kGameFields[] = {
    Field(xmlname::GameId, eKindString, 35, -1),
    StateField(xmlname::GameSaveGameName, eKindString, eSavegame, 1, -1, -1, -1),
    LinkField(xmlname::GameSceneLinks, eKindLinks, eScenes, 1, -1),
    LinkField(xmlname::GameCharacterLinks, eKindLinks, eCharacters, 1, -1),
    LinkField(xmlname::GameInterfaces, eKindLinks, eInterfaces, 99, -1),
    LinkField(xmlname::GameFontLinks, eKindLinks, eFonts, 1, -1),
    LinkField(xmlname::GameLanguages, eKindLinks, eLanguages, 23, -1),
    Field(xmlname::GameFirstScene, eKindLink, 1, -1),
    LinkField(xmlname::GameItems, eKindLinks, eObjects, 26, -1),
    Field(xmlname::GameLoading, eKindLink, 26, -1),
    Field(xmlname::GameDescription, eKindString, 1, -1),
    Field(xmlname::GameAbout, eKindString, 1, -1),
    Field(xmlname::GameWindowResolution, eKindPoint, 1, -1),
    LinkField(xmlname::GameCursors, eKindLinks, eCursors, 8, -1),
    Field(xmlname::GameIntro, eKindPath, 15, -1),
    StateField(xmlname::GameCommandBehaviour, eKindInt, eBoth, 21, -1, 100, -1),
    StateField(xmlname::GameFadeDelay, eKindInt, eBoth, 17, -1, 47, -1),
    StateField(xmlname::GameScrollSpeed, eKindInt, eBoth, 22, -1, 100, -1),
    Field(xmlname::GameFullScreenIntro, eKindBool, 22, -1),
    Field(xmlname::GameFirstCharacter, eKindLink, 23, -1),
    StateField(xmlname::GameRightMouseClick, eKindInt, eBoth, 23, 171, 100, 171),
    StateField(xmlname::GameDraggableItems, eKindBool, eBoth, 23, -1, 100, -1),
    StateField(xmlname::GameStandardLanguage, eKindLink, eBoth, 23, -1, 100, -1),
    LinkField(xmlname::GameActions, eKindLinks, eActions, 23, -1),
    Field(xmlname::GameStartAction, eKindLink, 34, -1),
    Field(xmlname::GameRightClickAction, eKindLink, 24, -1),
    Field(xmlname::GameReserved, eKindString, 35, -1),
    StateField(xmlname::GameHoldTime, eKindInt, eBoth, 37, -1, 100, -1),
    StateField(xmlname::GameLeftMouseDblClick, eKindInt, eBoth, 37, 171, 100, 171),
    Field(xmlname::GameLeftDblClickAction, eKindLink, 37, -1),
    StateField(xmlname::GameLeftMouseHold, eKindInt, eBoth, 37, 171, 100, 171),
    Field(xmlname::GameLeftHoldAction, eKindLink, 37, -1),
    StateField(xmlname::GameLeftMouseHolding, eKindInt, eBoth, 39, 171, 100, 171),
    Field(xmlname::GameLeftHoldingAction, eKindLink, 39, -1),
    LinkField(xmlname::GameParticleContainerLinks, eKindLinks, eParticleContainers, 41, -1),
    StateField(xmlname::GameFadeEffect, eKindInt, eBoth, 44, -1, 47, -1),
    Field(xmlname::GameMinificationFilter, eKindInt, 45, -1),
    Field(xmlname::GameMagnificationFilter, eKindInt, 45, -1),
    StateField(xmlname::GameCurrentCharacter, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameCurrentScene, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameScrollPosition, eKindPoint, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameScrollToPoint, eKindPoint, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameScrollTo, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameScrollDirectionHorizontal, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameScrollDirectionVertical, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameWaitForDialogSelection, eKindBool, eSavegame, -1, -1, -1, 99),
    StateField(xmlname::GameDialog, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameCurrentText, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameBackgroundTexts, eKindLinks, eSavegame, -1, -1, 1, 99),
    StateField(xmlname::GameAutoHideInterfacesInMenu, eKindBool, eBoth, 100, -1, 100, -1),
    StateField(xmlname::GameHideInterfaces, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameHideCursor, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameDialogAction, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameCurrentDialogAction, eKindLink, eSavegame, -1, -1, 99, -1),
    StateField(xmlname::GameDestinationCommand, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameDestinationItem, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameDestinationItemPicked, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameDestinationEvent, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(xmlname::GameSavedObject, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(xmlname::GameSceneBrightness, eKindInt, eSavegame, -1, -1, 47, 99),
    StateField(xmlname::GameObjectSaved, eKindBool, eSavegame, -1, -1, -1, 47),
    StateField(xmlname::GameScrollCenterCharacter, eKindBool, eSavegame, -1, -1, 50, -1),
    StateField(xmlname::GameScrollCharacter, eKindLink, eSavegame, -1, -1, 100, -1),
    Field(xmlname::GameLeftMouseClick, eKindInt, 51, 171),
    Field(xmlname::GameLeftClickAction, eKindLink, 51, -1),
    StateField(xmlname::GameAlwaysAllowSkipText, eKindBool, eBoth, 52, -1, 100, -1),
    StateField(xmlname::GameExecuteActionsDuringDialog, eKindBool, eBoth, 55, -1, 100, -1),
    StateField(xmlname::GameHiddenDialog, eKindLink, eSavegame, -1, -1, 56, -1),
    Field(xmlname::GameAlignCharacterOnImExecution, eKindBool, 58, -1),
    StateField(xmlname::GameTextOutput, eKindInt, eSavegame, -1, -1, 59, -1),
    StateField(xmlname::GameComposedFile, eKindPath, eBoth, 99, -1, 169, -1),
    Field(xmlname::GameSceneComposedFiles, eKindInt, 99, -1),
    Field(xmlname::GameSceneComposedFile, eKindPath, 99, -1),
    Field(xmlname::GameCharacterComposedFiles, eKindInt, 100, -1),
    Field(xmlname::GameCharacterComposedFile, eKindPath, 100, -1),
    Field(xmlname::GameMovieComposedFiles, eKindInt, 100, -1),
    Field(xmlname::GameMovieComposedFile, eKindPath, 100, -1),
    Field(xmlname::GameVersion, eKindString, 100, -1),
    StateField(xmlname::GameActiveCommand, eKindLink, eSavegame, -1, -1, 100, -1),
    StateField(xmlname::GameDrawActionText, eKindInt, eBoth, 99, -1, 116, -1),
    StateField(xmlname::GameActionTextFont, eKindLink, eBoth, 99, -1, 139, -1),
    Field(xmlname::GameActionTextRect, eKindRect, 99, -1),
    Field(xmlname::GameQuake, eKindBool, 99, -1),
    StateField(xmlname::GameQuakeForce, eKindInt, eSavegame, -1, -1, 99, -1),
    StateField(xmlname::GameQuakeSpeed, eKindInt, eSavegame, -1, -1, 99, -1),
    StateField(xmlname::GameSpeakerTextAlignment, eKindInt, eBoth, 99, -1, 99, -1),
    StateField(xmlname::GameTextAlignment, eKindInt, eBoth, 99, -1, 99, -1),
    StateField(xmlname::GameCutsceneAction, eKindLink, eSavegame, -1, -1, 99, -1),
    Field(xmlname::GameKeepCharacterSpritesDuringMenus, eKindBool, 99, -1),
    Field(xmlname::GameDisableInteractionDuringAnim, eKindInt, 99, -1),
    StateField(xmlname::GameTextSpeed, eKindInt, eSavegame, -1, -1, 99, -1),
    LinkField(xmlname::GameScriptLinks, eKindLinks, eScripts, 100, -1),
    LinkField(xmlname::GameInterfaceClasses, eKindLinks, eInterfaceClasses, 114, -1),
    StateField(xmlname::GameHorizontalScrollDistance, eKindInt, eSavegame, -1, -1, 119, -1),
    StateField(xmlname::GameVerticalScrollDistance, eKindInt, eSavegame, -1, -1, 119, -1),
    Field(xmlname::GamePictureCacheSize, eKindInt, 118, -1),
    Field(xmlname::GameInterfaceComposedFiles, eKindInt, 119, -1),
    Field(xmlname::GameInterfaceComposedFile, eKindPath, 119, -1),
    Field(xmlname::GameGameComposedFiles, eKindInt, 121, -1),
    Field(xmlname::GameGameComposedFile, eKindPath, 121, -1),
    Field(xmlname::GameObjectFont, eKindLink, 125, -1),
    StateField(xmlname::GameUsedItem, eKindLink, eSavegame, -1, -1, 126, -1),
    StateField(xmlname::GameCurrentObject, eKindLink, eSavegame, -1, -1, 126, -1),
    StateField(xmlname::GameCursorHorizontalScrollDistance, eKindInt, eSavegame, -1, -1, 132, -1),
    StateField(xmlname::GameCursorVerticalScrollDistance, eKindInt, eSavegame, -1, -1, 132, -1),
    Field(xmlname::GameVideosEncrypted, eKindBool, 134, -1),
    Field(xmlname::GameCompanyName, eKindString, 136, -1),
    Field(xmlname::GameGameName, eKindString, 136, -1),
    StateField(xmlname::GameObjectTextOutput, eKindInt, eSavegame, -1, -1, 59, -1),
    LinkField(xmlname::GameModelLinks, eKindLinks, eModels, 141, 144),
    StateField(xmlname::GameUsedItemPicked, eKindBool, eSavegame, -1, -1, 146, -1),
    Field(xmlname::GamePreloadPicThreads, eKindInt, 147, -1),
    Field(xmlname::GamePreloadedPicBufferSize, eKindInt, 147, -1),
    Field(xmlname::GamePicBufferSize, eKindInt, 147, -1),
    StateField(xmlname::GameVideoSubtitleFont, eKindLink, eBoth, 151, -1, 150, 151),
    StateField(xmlname::GameVideoSubtitlePosition, eKindPoint, eBoth, 151, -1, 150, 151),
    StateField(xmlname::GameVideoSubtitleLanguage, eKindString, eBoth, 151, -1, 150, 151),
    StateField(xmlname::GameVideoAudioLanguage, eKindString, eBoth, 151, -1, 150, 151),
    Field(xmlname::GamePreallocatedTextures3Bpt, eKindInt, 151, 154),
    Field(xmlname::GamePreallocatedTextures4Bpt, eKindInt, 151, 154),
    Field(xmlname::GamePreallocatedTextures, eKindInt, 154, -1),
    Field(xmlname::GameNearestNeighborInterpolation, eKindBool, 156, -1),
    StateField(xmlname::GameSpeechLanguage, eKindLink, eSavegame, -1, -1, 162, -1),
    StateField(xmlname::SpeakerSoundPanFactor, eKindInt, eSavegame, -1, -1, 164, -1),
    StateField(xmlname::GameRegisteredEventHandlers, eKindString, eSavegame, -1, -1, 166, -1),
    StateField(xmlname::GameShowBlackScreenAfterVideo, eKindBool, eBoth, 169, -1, 169, -1),
    Field(xmlname::GameSavegameScreenshot, eKindPath, 170, -1),
    Field(xmlname::GameMiddleClickAction, eKindLink, 171, -1),
    Field(xmlname::GameMouseWheelUpAction, eKindLink, 171, -1),
    Field(xmlname::GameMouseWheelDownAction, eKindLink, 171, -1),
};
// Fails the build whenever a row is added or removed without this count being changed with it.
static_assert(std::size(kGameFields) == 130);

}  // namespace

// The new-game defaults go in the init slot and InitGameStateDefaults in the check slot; no name
// callback is set, so the group keeps whatever name callback it had.
void BuildGameTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetGameTypeGroup(), requestedVersion, currentVersion, kGameFields,
                 {InitGameDefaults, InitGameStateDefaults, nullptr});
}

namespace {

// The game id only tells games apart; it is drawn from the program's one
// generator (seeded from the clock), which tests can fix.
std::string NewGameId() { return std::to_string(GameRandom().Next()); }

}  // namespace

// Creates the five classes in kNames order, each in the game's GameInterfaceClasses field and
// named from the list, and returns their handles in that order. Nothing checks for classes already
// present, so a second call adds five more; without an owning project the list comes back empty.
TObjectList CreateInterfaceClasses(const TObjectHandle& game) {
  static constexpr const char* kNames[] = {"MainInterface", "Inventory", "SecondaryInterface", "OptionsInterface",
                                           "Miscellaneous"};
  TObjectList classes;
  TKestrovane* project = game.GetOwner();
  if (!project) return classes;
  for (const char* name : kNames) {
    // CreateObject's handle is kept in the list so the next line can name it and the caller gets
    // it back.
    classes.push_back(project->CreateObject(eInterfaceClasses, game, xmlname::GameInterfaceClasses));
    // back() is the class created just above, so each name goes to its own class.
    classes.back().SetString(xmlname::InterfaceClassName, name, kWriteNotifyOnChange);
  }
  return classes;
}

// Requires an owning project and a non-null game; otherwise it returns before creating or writing
// anything.
void InitGameDefaults(TKestrovaneObject* object) {
  TObjectHandle game(object);
  TKestrovane* project = game.GetOwner();
  if (!project || game.IsNull()) return;
  using namespace xmlname;

  // The loading object is created first, under the game's GameLoading field.
  project->CreateObject(eLoadings, game, GameLoading);
  // GameFadeDelay, GameFadeEffect, GameScrollSpeed and GameHoldTime are eBoth rows, so these
  // starting values are kept in savegames as well as in the project.
  game.SetInt(GameFadeDelay, 600, kWriteOnChange);
  game.SetInt(GameFadeEffect, eFadeInAndOut, kWriteOnChange);
  // A new game's window starts at 640 by 480.
  game.SetPoint(GameWindowResolution, TPoint{640, 480}, kWriteOnChange);
  game.SetInt(GameScrollSpeed, 300, kWriteOnChange);
  game.SetInt(GameHoldTime, 600, kWriteOnChange);
  // Both texture filters start with linear interpolation.
  game.SetInt(GameMinificationFilter, eLinearInterpolation, kWriteOnChange);
  game.SetInt(GameMagnificationFilter, eLinearInterpolation, kWriteOnChange);

  // The first language is created in the language list and then linked as the standard language,
  // so a new game starts with one language that is also its default.
  TObjectHandle language = project->CreateObject(eLanguages, game, GameLanguages);
  // GameStandardLanguage is an eBoth link from version 23, so the chosen standard language is also
  // kept in savegames.
  game.AddLink(GameStandardLanguage, language, false);

  game.SetInt(GameCommandBehaviour, eSetStdCommandOnSuccess, kWriteOnChange);
  game.SetBool(GameAlwaysAllowSkipText, false, kWriteOnChange);
  game.SetInt(GameDrawActionText, eDrawActionTextAtCurrentPos, kWriteOnChange);
  // Scenes, characters, interfaces and game data start in the main container, while movies, set
  // just after, use multiple containers.
  game.SetInt(GameSceneComposedFiles, eMainContainer, kWriteOnChange);
  game.SetInt(GameCharacterComposedFiles, eMainContainer, kWriteOnChange);
  game.SetInt(GameInterfaceComposedFiles, eMainContainer, kWriteOnChange);
  game.SetInt(GameGameComposedFiles, eMainContainer, kWriteOnChange);
  game.SetInt(GameMovieComposedFiles, eMultipleContainers, kWriteOnChange);
  // Speaker text starts left-aligned and all other text centred.
  game.SetInt(GameSpeakerTextAlignment, eAlignLeft, kWriteOnChange);
  game.SetInt(GameTextAlignment, eAlignCentered, kWriteOnChange);
  game.SetBool(GameKeepCharacterSpritesDuringMenus, true, kWriteOnChange);
  game.SetInt(GameDisableInteractionDuringAnim, eDisableInteractionNever, kWriteOnChange);
  // Interfaces hide automatically in menus, and character sprites are kept during menus.
  game.SetBool(GameAutoHideInterfacesInMenu, true, kWriteOnChange);

  // The returned handles are not kept here; the classes stay reachable through the game's
  // GameInterfaceClasses field.
  CreateInterfaceClasses(game);

  game.SetInt(GamePictureCacheSize, 40, kWriteOnChange);
  // The cursor scroll distances, both 5, are savegame-only rows from savegame version 132, written
  // here when the game is created like the project settings around them.
  game.SetInt(GameCursorHorizontalScrollDistance, 5, kWriteOnChange);
  game.SetInt(GameCursorVerticalScrollDistance, 5, kWriteOnChange);
  game.SetInt(GamePreloadPicThreads, 3, kWriteOnChange);
  game.SetInt(GamePreloadedPicBufferSize, 16384, kWriteOnChange);
  game.SetInt(GamePicBufferSize, 120000, kWriteOnChange);
  game.SetInt(SpeakerSoundPanFactor, 8, kWriteOnChange);
  // The id is written last; each new game draws a fresh number from the shared generator, so two
  // games made in one run get successive draws.
  game.SetString(GameId, NewGameId(), kWriteOnChange);
}

// Sets the starting run-time state: both text output fields at eTextAndSpeechOutput, cursor and
// interfaces shown, no quake, text speed 100 and a subtitle position of -1,-1.
int InitGameStateDefaults(TKestrovaneObject* object) {
  TObjectHandle game(object);
  using namespace xmlname;
  game.SetInt(GameTextOutput, eTextAndSpeechOutput, kWriteOnChange);
  game.SetInt(GameObjectTextOutput, eTextAndSpeechOutput, kWriteOnChange);
  game.SetBool(GameHideCursor, false, kWriteOnChange);
  game.SetBool(GameHideInterfaces, false, kWriteOnChange);
  game.SetBool(GameQuake, false, kWriteOnChange);
  // GameTextSpeed is a savegame-only row from savegame version 99; 100 is the value it starts
  // from.
  game.SetInt(GameTextSpeed, 100, kWriteOnChange);
  // Only this last write decides the result: 1 when the subtitle position changed to -1,-1, 0 when
  // it already held that, whatever the six writes above did. A game whose text speed was 50 and
  // whose position is already -1,-1 gets its speed set to 100 but still returns 0.
  return game.SetPoint(GameVideoSubtitlePosition, TPoint{-1, -1}, kWriteOnChange) ? 1 : 0;
}
