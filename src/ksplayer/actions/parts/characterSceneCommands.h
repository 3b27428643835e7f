// The files of the character and scene commands, each registering its own
// commands into the group (RegisterCharacterSceneCommands calls them), and
// the two ways those commands find the character a part means.
#pragma once

#include "datastruct/objecthandle.h"

class TActionCommandGroupRegistrar;
class TGCharacter;

// Walking, placing, following, outfits and the character's looks
// (characterCommands.cpp).
void RegisterCharacterCommands(TActionCommandGroupRegistrar& group);
// Scene and character changes, fades, light, scrolling, quake and snoop
// (sceneCommands.cpp).
void RegisterSceneCommands(TActionCommandGroupRegistrar& group);

// "Link or the current character": the linked object, or the current
// character's data object when the link is empty.
TObjectHandle LinkOrCurrentCharacter(const TObjectHandle& link);
// "The character of Link": its run-time character, the current one for an
// empty link or one that names no character; null without either.
TGCharacter* CharacterOf(const TObjectHandle& link);
