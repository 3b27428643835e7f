// The test program's replacement of operator new (the standard's delete
// frees what it gives, as both go through malloc and free).
#include "failingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> armedBytes{0};
std::atomic<bool> failed{false};
}  // namespace

namespace failingalloc {

void FailNextAllocationOf(std::size_t bytes) {
  failed = false;
  armedBytes = bytes;
}

bool HasFailed() { return failed; }

void Disarm() { armedBytes = 0; }

}  // namespace failingalloc

void* operator new(std::size_t bytes) {
  std::size_t armed = armedBytes.load(std::memory_order_relaxed);
  if (armed != 0 && bytes == armed && armedBytes.compare_exchange_strong(armed, 0)) {
    failed = true;
    throw std::bad_alloc();
  }
  for (;;) {
    if (void* memory = std::malloc(bytes ? bytes : 1)) return memory;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
