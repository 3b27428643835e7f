// Pushing a written file to the disk before it replaces another one, so that
// a crash or power loss right after the replacement cannot leave an empty
// file where a user's savegame or project used to be; and putting it in the
// other one's place only when all of it arrived.
#pragma once

#include <cstdio>
#include <filesystem>

// Flushes the stream's buffer and asks the system to write the file's data
// to its device; false (errno set) when either step fails.
bool SyncFileToDisk(std::FILE* stream);

namespace platform {

// The step at which a written file failed to take its target's place.
enum class TReplaceStep { kWrite, kClose, kRename };

// Finishes `stream`, a new file written at `temporary`, and renames it over
// `target`. A write that failed earlier leaves only the stream's error flag
// behind (the failed flush inside a seek, say, whose bytes are gone), so the
// flag is read first; then the stream is flushed, synced to its device and
// closed, and fclose's answer counts too. The stream is closed in every case
// and the temporary removed on any failure. Answers 0, or the errno of the
// failed step (EIO for the error flag, whose cause the stream does not keep)
// with the step in `failed`.
int ReplaceWithStreamFile(std::FILE* stream, const std::filesystem::path& temporary,
                          const std::filesystem::path& target, TReplaceStep& failed);

// Closes the stream (when any) and removes `temporary`: a replacement given up.
void DiscardStreamFile(std::FILE* stream, const std::filesystem::path& temporary);

}  // namespace platform
