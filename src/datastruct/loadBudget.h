// TLoadBudget: what the load of one stream may take of memory for what it
// builds from the stream: the XML document's tree, taken block by block as
// the parser's pool asks for it (xmlDocument.cpp), and the objects its
// walks make, taken as each object is allocated (TKestrovaneObject), and
// a KBIN savegame's schema tree, taken as each node's children are
// allocated (kbinReader.cpp), the records of a savegame's link check, taken
// as its containers grow (savegameLinkCheck.h), and the record the load keeps
// of each link it reads (TKestrovane::RecordReadLink). It
// must never let a load take more than its budget, whatever the stream
// holds: an allocation that would pass it is stopped before the memory is
// taken, and the load is refused with one line naming the stream. The
// amounts are in savegameLimits.h and xmlDocument.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

class TLoadBudget {
 public:
  explicit TLoadBudget(uint64_t limit) : limit_(limit) {}

  uint64_t Limit() const { return limit_; }
  uint64_t Taken() const { return taken_; }
  uint64_t Left() const { return limit_ - taken_; }
  // Takes the bytes; false, and nothing taken, past the budget.
  bool Take(uint64_t bytes) {
    if (bytes > limit_ - taken_) return false;
    taken_ += bytes;
    return true;
  }

  // The budget the calling thread's objects are made under: the innermost
  // scope's, or null outside every load.
  static TLoadBudget* Running();

  // What a block of that many bytes takes of the heap as the allocator
  // hands it out: its header, and its size rounded to the allocator's step.
  static constexpr uint64_t HeapCost(uint64_t bytes) {
    constexpr uint64_t kHeader = 8, kRounding = 16;
    return (bytes + kHeader + kRounding - 1) / kRounding * kRounding;
  }

 private:
  uint64_t limit_;
  uint64_t taken_ = 0;
};

// While it lives, the objects the calling thread makes take from the
// budget. Scopes nest; the innermost holds.
class TLoadBudgetScope {
 public:
  explicit TLoadBudgetScope(TLoadBudget& budget);
  ~TLoadBudgetScope();
  TLoadBudgetScope(const TLoadBudgetScope&) = delete;
  TLoadBudgetScope& operator=(const TLoadBudgetScope&) = delete;

 private:
  TLoadBudget* outer_;
};

// What an object's allocation past the running budget throws, through the
// reader that makes it to the border of its load, where the load is refused
// as one that finds no memory is.
class TLoadOverBudget : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "the load's budget is spent"; }
};

// The allocator of a container that a load fills from its file (the
// records of a savegame's link check): each block takes from the calling
// thread's running budget before it is allocated, and one past it throws
// TLoadOverBudget; outside every load it takes nothing. A block given back
// is not returned to the budget, so what the container takes is never
// less than what it holds at any time.
template <class T>
struct TLoadBudgetAllocator {
  using value_type = T;
  TLoadBudgetAllocator() = default;
  template <class U>
  TLoadBudgetAllocator(const TLoadBudgetAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (TLoadBudget* budget = TLoadBudget::Running(); budget && !budget->Take(TLoadBudget::HeapCost(count * sizeof(T))))
      throw TLoadOverBudget();
    return std::allocator<T>().allocate(count);
  }
  void deallocate(T* block, std::size_t count) noexcept { std::allocator<T>().deallocate(block, count); }
  template <class U>
  bool operator==(const TLoadBudgetAllocator<U>&) const noexcept {
    return true;
  }
};
