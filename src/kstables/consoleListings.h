// Overviews of scenes, characters, conditions and values that the in-game
// debug console prints: each appends its lines to the given list.
#pragma once

#include <string>
#include <vector>

class TKestrovane;

void ListScenes(const TKestrovane& project, std::vector<std::string>& lines);
void ListCharacters(const TKestrovane& project, std::vector<std::string>& lines);
void ListConditions(const TKestrovane& project, std::vector<std::string>& lines);
void ListValues(const TKestrovane& project, std::vector<std::string>& lines);
