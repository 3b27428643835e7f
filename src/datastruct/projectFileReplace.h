// Replacing a saved file safely: the new content goes to a temporary file
// beside the file the target's name leads to, is flushed to the disk and
// renamed over that file, so a failed save never leaves a truncated project
// or savegame behind. The previous content can be kept as the target's name
// plus ".bak".
#pragma once

#include <cstdint>
#include <filesystem>

// Keeps the current content of the file the target leads to (through a
// link, say) as target + ".bak" (replacing an earlier backup); true when
// there is no target or the backup was made.
bool BackupExistingFile(const std::filesystem::path& target);
// Writes the bytes through TFile's replacing write, after the backup when
// asked; every failure is logged, answers false and leaves the target as it
// was.
bool WriteFileReplacing(const std::filesystem::path& target, const uint8_t* data, uint64_t size, bool keepBackup);
