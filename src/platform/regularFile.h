// Opening a file for reading only when it is a regular file. A FIFO opened
// for reading blocks until a writer appears (a signal the program handles
// only restarts that wait), a device may never end, and a directory yields
// no bytes: none of them can be a game file, a savegame or a project, so
// they are refused before anything waits on them.
#pragma once

#include <cstdio>
#include <filesystem>

namespace platform {

// Opens `path` for binary reading when it names a regular file (a symbolic
// link is followed); null (errno set) when it cannot be opened or is anything
// else, which gets EINVAL.
std::FILE* OpenRegularFileForReading(const std::filesystem::path& path);

}  // namespace platform
