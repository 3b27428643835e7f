// The game's XML names: ids 100..779 follow the store's base names 1..99.
// Every field of the game schema is named and numbered by this list, so the
// enum below doubles as the field ids used throughout the program.
#pragma once

namespace xmlname {

enum TGameXmlName : int {
#define KS_GAME_XML_NAME(id, name) name = id,
#include "kstables/gameXmlNames.inc"
#undef KS_GAME_XML_NAME
};

inline constexpr int kFirstGameName = KestrovaneAdventure;
inline constexpr int kLastGameName = KestrovaneAdventureMax;

// Registers the base names and then 100..779 in id order, once per process.
// The registry accepts only the next id, so the order is part of the format.
void RegisterGameXmlNames();

}  // namespace xmlname
