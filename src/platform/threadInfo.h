// The calling thread's own figures: a name that debuggers and process lists
// show, and the processor time it has used (for the statistics of worker
// threads such as the sound engine's).
#pragma once

#include <cstdint>

// Up to 15 characters are kept.
void NameCurrentThread(const char* name);
// Processor time of the calling thread in microseconds; 0 when unknown.
int64_t CurrentThreadCpuMicroseconds();
