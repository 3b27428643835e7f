// Writes past the file size limit (ulimit -f) as failed writes. By default
// the kernel ends a process that writes past it by SIGXFSZ: the player
// would die in the middle of a save and lose the game in play, kestool
// would end without a word and leave its temporary behind. Caught, the
// signal leaves the write to fail with EFBIG ("File too large"), which
// every write handles as it handles a full disk: the save is refused with
// its line, the file it would replace stays, and the run goes on.
#pragma once

namespace platform {

// For the start of main, in the player and in kestool. A program they start
// gets the signal with its default action.
void FailWritesPastTheFileSizeLimit();

}  // namespace platform
