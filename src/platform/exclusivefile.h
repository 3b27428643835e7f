// Linux file services the data store needs beyond the C library: files
// created exclusively (never following or reusing what is already there) and
// truncation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

// Creates a new file in `directory` named stem + extension, or stem + "-N" +
// extension when that name is taken, with O_CREAT | O_EXCL (so an existing
// file or link is never opened). `mode` is the permission before the umask.
// Answers the stream open for reading and writing, or null; `created`
// receives the path.
std::FILE* CreateExclusiveFile(const std::filesystem::path& directory, const std::string& stem,
                               const std::string& extension, unsigned mode, std::filesystem::path& created);

// Cuts an open file to `length` bytes.
bool TruncateFile(std::FILE* stream, int64_t length);

}  // namespace platform
