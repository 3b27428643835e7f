// What the console's commands ask of the running game beyond the project
// data: the scene control, the run-time characters and the running
// actions. Each answers false (or empty) while the game offers no such
// operation, and the command then reports that it could not be done.
#pragma once

#include <string>
#include <vector>

#include "datastruct/objecthandle.h"

namespace consolegame {

// Enters the object's scene with the current character placed at the
// object, facing by its direction.
bool EnterSceneAtObject(const TObjectHandle& object);
// Shows the scene.
bool ShowScene(const TObjectHandle& scene);
// Puts the character at the object, facing by its direction.
bool SetCharacterToObject(const TObjectHandle& character, const TObjectHandle& object);
// The scene of the run-time character of the Characters object (the
// current character when it has none); empty when unknown.
TObjectHandle SceneOfCharacter(const TObjectHandle& character);

// Running actions: the dump of the console, lookups of an active copy by
// name and by id, and stopping one.
bool DumpRunningActions(std::vector<std::string>& lines);
TObjectHandle FindRunningActionByName(const std::string& name);
TObjectHandle FindRunningActionByActiveId(int activeId);
bool DeleteRunningAction(const TObjectHandle& active);
std::vector<std::string> RunningActionNames();

}  // namespace consolegame
