// Standard input, output and error kept taken. A program started with any
// of them closed would hand that number to the next file it opens (the
// display connection, a lock file), and whatever writes to standard output
// or error (the log before its file is open, a library's message) would
// then write into that file.
#pragma once

namespace platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, and
// leaves open ones as they are. For the very start of main, before anything
// opens a file. False when one could not be opened.
bool OpenNullOnClosedStandardDescriptors();

}  // namespace platform
