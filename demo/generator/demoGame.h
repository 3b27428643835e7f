// The demo game, "The Garden Key": a study with a locked door, a key on the
// desk and a painting, and a garden with a gardener to talk to. Each feature
// of the game is built by one function below, in the order main calls them;
// what later features need of earlier ones is kept in TDemoContext. A new
// feature (scripts, particles) is one more function here.
#pragma once

#include <memory>
#include <string>

#include "datastruct/objecthandle.h"
#include "lettering.h"

class TDemoProject;

// Game size: the scenes are 300 pixels high above a 60-pixel command bar.
inline constexpr int kGameWidth = 640;
inline constexpr int kGameHeight = 360;
inline constexpr int kSceneHeight = 300;

// Action-part commands the demo uses.
enum TDemoCommand : int {
  kPartElse = 5,
  kPartEndIf = 6,
  kPartChangeScene = 10,
  kPartStartDialog = 13,
  kPartStartStopAnimation = 19,
  kPartSayText = 23,
  kPartPlaySound = 24,
  kPartPause = 30,
  kPartWalkToObject = 31,
  kPartQuitGame = 55,
  kPartSetCharacterDirection = 58,
  kPartIfValue = 69,
  kPartSetValue = 70,
  kPartExecuteScript = 137,
  kPartSetCondition = 139,
  kPartIfCondition = 140,
  kPartAddRemoveItem = 150,
  kPartLoadSaveAutosave = 145,
};

// The key code of Q, which quits the game.
inline constexpr int kKeyQ = 'q';

// Execution types the demo uses.
enum TDemoExecution : int {
  kOnOtherAction = 5,    // started by another action or a script
  kOnCommand = 6,        // an action command, walking there first
  kOnCommandAtOnce = 17, // an action command, run where the character stands
  kOnClickAtOnce = 7,    // any left click, run where the character stands
};

// The bookmark the bar's Save and Load buttons use.
inline constexpr int kDemoBookmark = 1;

struct TDemoContext {
  std::string trueTypeFontFile;
  std::unique_ptr<TLettering> titleLettering;

  TObjectHandle speechFont;
  TObjectHandle barFont;
  TObjectHandle arrowCursor;

  TObjectHandle commandBar;
  TObjectHandle walkCommand;
  TObjectHandle lookCommand;
  TObjectHandle takeCommand;
  TObjectHandle useCommand;
  TObjectHandle talkCommand;

  TObjectHandle study;
  TObjectHandle garden;
  // Where the hero starts, and where a scene change puts him.
  TObjectHandle studyStart;
  TObjectHandle studyDoorSpot;
  // The study's window, where the hero looks out at the start.
  TObjectHandle studyWindow;
  TObjectHandle gardenGateSpot;
  TObjectHandle gardenFlowers;
  // Entry name of the lock's click.
  std::string lockClickSound;

  TObjectHandle keyTaken;
  TObjectHandle doorUnlocked;
  TObjectHandle keyItem;

  TObjectHandle hero;
  TObjectHandle gardener;
  TObjectHandle crystal;
};

// The game object's settings, the language and the loading screen.
void BuildGameSettings(TDemoProject& demo, TDemoContext& context);
void BuildLoadingScreen(TDemoProject& demo, TDemoContext& context);
// A TrueType font for speech and a bitmap font drawn from it for the bar.
void BuildFonts(TDemoProject& demo, TDemoContext& context);
void BuildCursors(TDemoProject& demo, TDemoContext& context);
// The command bar: five commands, three item slots with their scroll
// arrows, and Save and Load buttons for the bookmark.
void BuildCommandBar(TDemoProject& demo, TDemoContext& context);
// Both scenes with their pictures, way systems and arrival spots, before
// anything links to them.
void BuildScenes(TDemoProject& demo, TDemoContext& context);
// The sound of the door's lock.
void BuildSounds(TDemoProject& demo, TDemoContext& context);
void BuildKeyItem(TDemoProject& demo, TDemoContext& context);
void BuildStudyObjects(TDemoProject& demo, TDemoContext& context);
void BuildGardenObjects(TDemoProject& demo, TDemoContext& context);
// Butterflies the flowers let fly up when used.
void BuildButterflies(TDemoProject& demo, TDemoContext& context);
// The hero and the gardener with their outfits, comments and the dialog,
// whose farewell ends the game.
void BuildHero(TDemoProject& demo, TDemoContext& context);
void BuildGardener(TDemoProject& demo, TDemoContext& context);
// A turning crystal in the study: a 3-D model written by the generator as
// glTF, shown by a small character's outfit.
void BuildCrystal(TDemoProject& demo, TDemoContext& context);
void BuildStartAction(TDemoProject& demo, TDemoContext& context);
// The intro movie the player shows before the first scene, and each scene's
// music.
void BuildIntro(TDemoProject& demo, TDemoContext& context);
void BuildMusic(TDemoProject& demo, TDemoContext& context);
// A script behind the study's window: looking out, the hero daydreams while
// the music softens.
void BuildScripts(TDemoProject& demo, TDemoContext& context);
// The game's key bindings: Q quits.
void BuildKeys(TDemoProject& demo, TDemoContext& context);
