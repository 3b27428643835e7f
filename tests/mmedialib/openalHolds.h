// OpenAL's unqueueing and queueing calls, wrapped for the whole test
// program: when a test arms a hold, the next call that takes one buffer off
// a source or puts one on waits inside until that source has stopped
// playing. A source runs dry while its feeder is held there: the moment a
// busy machine can pick, made at will. Unarmed, the calls go straight on
// to OpenAL.
#pragma once

namespace soundtest {

enum class TRefillHold {
  kNone,
  // After a buffer was taken off, while the feeder would refill it.
  kWhileRefilling,
  // After a buffer was put on.
  kOnceQueued,
};

// Arms the hold for the next such call (of any thread).
void HoldNextRefill(TRefillHold at);
// True once the armed hold was taken.
bool RefillHoldTaken();

}  // namespace soundtest
