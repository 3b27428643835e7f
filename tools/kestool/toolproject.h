// The project kestool loads files into. Until the game's schema is part of
// the build, it is a project without tables whose game object has no
// fields: root and game object read, anything else is reported.
#pragma once

#include <memory>

class TKestrovane;

std::unique_ptr<TKestrovane> CreateToolProject();
