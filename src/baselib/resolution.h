// The resolution text of the "r" option and the "Resolution" key: decimal
// digits, a lower-case "x", decimal digits, nothing else.
#pragma once

#include <string_view>

// Answers false and leaves the outputs alone for any other text or for
// numbers beyond the 32-bit range.
bool ParseResolution(std::string_view text, int* width, int* height);
