// Makes one allocation fail, for tests of what a thread does when memory
// runs out: this test program's operator new throws std::bad_alloc for the
// next request of exactly the armed size, on whichever thread makes it.
// Unarmed, it allocates as the standard one does.
#pragma once

#include <cstddef>

namespace failingalloc {

void FailNextAllocationOf(std::size_t bytes);
// Whether the armed allocation was asked for (and failed) since arming.
bool HasFailed();
void Disarm();

}  // namespace failingalloc
