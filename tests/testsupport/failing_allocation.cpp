// The test program's replacement of operator new, with the deletes that
// free what it gives: the standard library's delete is only promised to
// match the standard library's new (AddressSanitizer's run-time, which
// brings a new and delete of its own, reports the mismatch), so the whole
// unaligned family is replaced and all of it goes through malloc and free.
#include "testsupport/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> armedBytes{0};
std::atomic<bool> failed{false};
std::atomic<bool> failedAnsweringNull{false};
std::atomic<int64_t> liveBlocks{0};
// The calling thread's arming: the number of the request that fails (0:
// none), and whether every one fails.
thread_local uint64_t t_counted = 0;
thread_local uint64_t t_failingNumber = 0;
thread_local bool t_failEvery = false;
thread_local void (*t_raise)() = nullptr;
// Only the requests made while it answers true are counted; null: all.
thread_local bool (*t_where)() = nullptr;
// Inside a request that answers null where it fails.
thread_local bool t_answeringNull = false;

[[noreturn]] void Fail(void (*raise)()) {
  failed = true;
  failedAnsweringNull = t_answeringNull;
  if (raise) raise();
  throw std::bad_alloc();
}

void Free(void* memory) noexcept {
  if (!memory) return;
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(memory);
}
}  // namespace

namespace failingalloc {

void FailNextAllocationOf(std::size_t bytes) {
  failed = false;
  armedBytes = bytes;
}

void FailAllocationNumber(uint64_t number, void (*raise)(), bool (*where)()) {
  failed = false;
  t_counted = 0;
  t_failingNumber = number;
  t_raise = raise;
  t_where = where;
}

void FailEveryAllocation() {
  failed = false;
  t_failEvery = true;
}

void CountAllocations(bool (*where)()) {
  t_counted = 0;
  t_where = where;
}

uint64_t AllocationsCounted() { return t_counted; }

int64_t LiveAllocations() { return liveBlocks.load(std::memory_order_relaxed); }

bool HasFailed() { return failed; }

bool FailedRequestAnswersNull() { return failed && failedAnsweringNull; }

void Disarm() {
  armedBytes = 0;
  t_failingNumber = 0;
  t_failEvery = false;
  t_raise = nullptr;
  t_where = nullptr;
}

}  // namespace failingalloc

void* operator new(std::size_t bytes) {
  std::size_t armed = armedBytes.load(std::memory_order_relaxed);
  if (armed != 0 && bytes == armed && armedBytes.compare_exchange_strong(armed, 0)) Fail(nullptr);
  const bool counted = !t_where || t_where();
  if (counted) ++t_counted;
  if (t_failEvery) Fail(nullptr);
  if (counted && t_failingNumber != 0 && t_counted == t_failingNumber) {
    t_failingNumber = 0;
    Fail(t_raise);
  }
  for (;;) {
    if (void* memory = std::malloc(bytes ? bytes : 1)) {
      liveBlocks.fetch_add(1, std::memory_order_relaxed);
      return memory;
    }
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  t_answeringNull = true;
  void* memory = nullptr;
  try {
    memory = ::operator new(bytes);
  } catch (const std::bad_alloc&) {
  }
  t_answeringNull = false;
  return memory;
}

void* operator new[](std::size_t bytes) { return ::operator new(bytes); }

void* operator new[](std::size_t bytes, const std::nothrow_t& nothrow) noexcept {
  return ::operator new(bytes, nothrow);
}

void operator delete(void* memory) noexcept { Free(memory); }
void operator delete(void* memory, std::size_t) noexcept { Free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete[](void* memory) noexcept { Free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Free(memory); }
