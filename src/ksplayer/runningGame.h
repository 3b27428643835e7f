// Short ways from the runtime to the running game through the game control:
// its game object, the shown Scenes object, the sound engine, the
// interaction state, the shown scene with its view, and the game's fonts.
// Each answers empty or null while there is none, so the runtime's code
// reads the same in tests with a game-control double.
#pragma once

#include "datastruct/objecthandle.h"

class THScene;
class TFontManager;
class TInteractionState;
class TPaintControl;
class TSoundInterface;

// The game object of the running game.
TObjectHandle RunningGameObject();
// GameCurrentScene.
TObjectHandle ShownSceneObject();
// The shown scene is a menu scene (SceneIsMenu).
bool IsShownSceneMenu();
TSoundInterface* RunningSoundEngine();
TInteractionState* RunningInteraction();
// The shown scene the game control embeds.
THScene* RunningScene();
// The view of the shown scene: its scroll position, view size and bounds.
TPaintControl* RunningSceneView();
TFontManager* RunningFonts();
