// Test helper: a savegame state read from a file and checked as a load
// reads it (TCheckedSavegameState), against the project of the game it is
// to load into, its budget capped at `budgetCap`; null when it does not
// read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "baselib/composedfileManager.h"
#include "baselib/kpffile.h"
#include "datastruct/checkedSavegameState.h"
#include "datastruct/kestrovane.h"
#include "datastruct/savegameLimits.h"

inline std::unique_ptr<TCheckedSavegameState> ReadCheckedState(TKestrovane& game, const std::filesystem::path& file,
                                                               uint64_t budgetCap = kMaxSavegameLoad) {
  TKpfFile reader;
  if (!TComposedFileManager::OpenFileOrEntry(reader, file.string())) return nullptr;
  auto state = std::make_unique<TCheckedSavegameState>(budgetCap);
  if (!state->Read(game, reader, "", file.filename().string())) return nullptr;
  return state;
}
