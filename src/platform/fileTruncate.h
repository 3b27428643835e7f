// Emptying a file that stays open for writing, such as the log: the data
// goes and the next write lands at the start of the file again.
#pragma once

#include <cstdio>

// Flushes the stream, cuts its file to length 0 and moves both the stream
// and its descriptor back to the start, so later writes leave no hole of
// zero bytes where the old data was. False (errno set) when a step fails.
bool TruncateOpenFile(std::FILE* stream);
