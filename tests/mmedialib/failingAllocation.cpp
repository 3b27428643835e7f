// The test program's replacement of operator new, with the deletes that
// free what it gives: the standard library's delete is only promised to
// match the standard library's new (AddressSanitizer's run-time, which
// brings a new and delete of its own, reports the mismatch), so the whole
// unaligned family is replaced and all of it goes through malloc and free.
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

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t bytes) { return ::operator new(bytes); }

void* operator new[](std::size_t bytes, const std::nothrow_t& nothrow) noexcept {
  return ::operator new(bytes, nothrow);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
