// Writing to where the log goes without ever waiting, for the last steps of a
// run whose main thread may be stuck inside a write to that same file: a pipe
// or FIFO whose reader stopped reading blocks every writer, and the log's lock
// and the stream's own lock stay with the blocked one. Such a write goes
// through a spare descriptor of our own that always refers to the log's file,
// takes no lock and never blocks: a file that takes no bytes now gets none.
#pragma once

#include <string_view>

namespace platform {

// Makes the spare descriptor refer to the file behind `descriptor` (the one a
// new log target writes to), or to nothing when it is negative. The log calls
// it whenever its target changes.
void FollowLogDescriptor(int descriptor);

// Writes the bytes to the log's file at once, as far as it takes them now;
// false when it took none (it is full, gone, or there is none). Async-
// signal-safe: it allocates nothing and takes no lock, so the crash handler
// writes through it.
bool WriteToLogWithoutWaiting(std::string_view bytes);

}  // namespace platform
