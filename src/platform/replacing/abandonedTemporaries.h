// The cleanup of temporaries that no running process writes: a save that
// ended on the way (a crash, a power cut, a kill) leaves its temporary, and
// the next replacement of the same target removes it.
#pragma once

#include <string>

namespace platform {

// Removes the temporaries of the rule for `name` in `directory`
// (temporaryNames.h) whose lock can be had: their writer ended before the
// rename. One is removed only while its name still holds the file that was
// locked, and in a shared directory only when it is the caller's or the
// directory owner's: a file there that looks like a temporary may be
// anything of another user's, which the kernel lets nobody but root
// remove. One that took on an old file's permission denying its owner
// reading (0200, 0000) stays where the caller is not root: it cannot be
// opened to take its lock, and until the lock is had it may be a live
// writer's file, so lifting its permission first is no way out.
void RemoveAbandonedTemporaries(int directory, const std::string& name);

}  // namespace platform
