// Animation inspection for the debug console: finding animation objects of
// characters and scene objects by name. The listings, dumps and the frame
// preview of the running animations are TGAnimation's (animationGame.h).
#pragma once

#include <cstdint>
#include <string>

#include "datastruct/objecthandle.h"

// Texture memory as the dumps print it: "%d bytes" below 10000, "%d KB"
// below ten million, else "%d MB".
std::string FormatAnimationMemory(int64_t bytes);

// The first animation of that name in the character's outfits (random,
// standing, talk and walk animations, in this order); empty when none.
TObjectHandle FindCharacterAnimationByName(const TObjectHandle& character, const std::string& name);
// The animation of that name among the ObjectAnimations of the scene's
// objects of that name; empty when none.
TObjectHandle FindSceneObjectAnimationByName(const TObjectHandle& scene, const std::string& objectName,
                                             const std::string& animationName);
