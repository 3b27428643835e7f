// Starting another program without waiting for it, as the player does to
// hand a web address to the desktop's opener. The program is looked up on
// PATH and gets its arguments as a vector: no shell ever sees them, so no
// text in them can become a command. The child is reaped when it ends.
#pragma once

#include <string>
#include <vector>

namespace platform {

// True when the program was started; false (errno's text in error) when it
// could not be, for instance when it is not on PATH.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, std::string& error);

}  // namespace platform
