// The oldest format version that the version update brings up to date, and
// the one refusal of anything older: a project's load and a savegame's check
// say the same.
#pragma once

inline constexpr int kOldestUpdatableVersion = 99;
inline constexpr const char* kOlderFormatRefusal =
    "only games in Version >= 99 are supported... (please convert your game from 2.x to 3.0 with the converter "
    "tool)";
