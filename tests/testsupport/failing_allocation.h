// Test helper: makes allocations fail, for tests of what a piece of work
// does when memory runs out at any point. The test program that links
// failing_allocation.cpp gets an operator new of its own, which allocates
// as the standard one does until it is armed:
// - FailNextAllocationOf: the next request of exactly that size fails, on
//   whichever thread makes it;
// - FailAllocationNumber: the calling thread's request of that number from
//   now fails (1 is the next one), by the given raise (std::bad_alloc by
//   default), so a test can fail a load at each depth in turn;
// - FailEveryAllocation: each request of the calling thread fails until
//   Disarm, for work that must need no memory at all.
// CountAllocations counts the calling thread's requests from now on.
// Given `where`, both count only the requests made while it answers true
// (inside a load's walk, say), so a test can fail each request of one
// piece of work that runs among others; `where` must allocate nothing.
// LiveAllocations tells how many blocks are held, so a test can see that
// work cut short leaves none behind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace failingalloc {

void FailNextAllocationOf(std::size_t bytes);
void FailAllocationNumber(uint64_t number, void (*raise)() = nullptr, bool (*where)() = nullptr);
void FailEveryAllocation();
void CountAllocations(bool (*where)() = nullptr);
// The calling thread's requests since CountAllocations or the last arming.
uint64_t AllocationsCounted();
// The blocks operator new gave, on every thread, that are not freed yet.
int64_t LiveAllocations();
// Whether an armed allocation was asked for (and failed) since arming.
bool HasFailed();
// Whether the request that failed was one that answers null instead of
// throwing (new (std::nothrow), as the standard library's stable sort asks
// for its buffer): its caller may go on without the memory.
bool FailedRequestAnswersNull();
void Disarm();

}  // namespace failingalloc
