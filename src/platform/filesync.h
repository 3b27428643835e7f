// Pushing a written file to the disk before it replaces another one, so that
// a crash or power loss right after the replacement cannot leave an empty
// file where a user's savegame or project used to be (see replacingFile.h
// for the replacement itself).
#pragma once

#include <cstdio>

// Flushes the stream's buffer and asks the system to write the file's data
// to its device; false (errno set) when either step fails.
bool SyncFileToDisk(std::FILE* stream);
