// Test helper: the built demo game's file opened as the main container, and
// the name of its project entry, as the player opens it before a load.
#pragma once

#include <filesystem>
#include <string>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "kstables/kestrovaneGame.h"

inline const std::filesystem::path kDemoGame = std::filesystem::path(DEMO_DIR) / "demo.kes";

// Empty when demo.kes does not open; close with TComposedFileManager::CloseAll.
inline std::string OpenDemoGame() {
  if (!TComposedFileManager::OpenMainContainer(kDemoGame, TContainerPasswords::GameData())) return {};
  return TComposedFileManager::MakeProjectEntryName(kDemoGame, TComposedFileManager::GetMainContainer().GetEntryCount());
}

// Opens the demo game and loads every table of its project; false when
// either fails.
inline bool LoadDemoGame(TKestrovaneGame& game) {
  const std::string entry = OpenDemoGame();
  return !entry.empty() && game.LoadGame(entry, TContainerPasswords::GameData(), 2, false, nullptr, nullptr);
}
