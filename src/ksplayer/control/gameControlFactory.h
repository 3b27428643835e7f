// The one place where the shell gets its game control: the player creates
// the game control through this function at start-up and knows it only as a
// TGameControl afterwards.
#pragma once

#include <memory>

class TGameControl;

std::unique_ptr<TGameControl> CreateGameControl();
