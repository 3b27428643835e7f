// Replacing a saved file safely: the new content goes to a temporary file
// beside the file the target's name leads to, is flushed to the disk and
// renamed over that file, so a failed save never leaves a truncated project
// or savegame behind. The previous content can be kept as that file's name
// plus ".bak" beside it.
#pragma once

#include <cstdint>
#include <filesystem>

// Writes the bytes through TFile's replacing write, keeping the file it
// replaces as a backup when asked (TFile::OpenReplacing); every failure is
// logged, answers false and leaves the target as it was. Nothing is written
// once the replacement could not be opened.
bool WriteFileReplacing(const std::filesystem::path& target, const uint8_t* data, uint64_t size, bool keepBackup);
