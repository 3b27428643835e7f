// A fixed table of slots, each claimed and handed back by compare-and-swap:
// a signal handler can neither take a lock nor allocate. A slot is reserved
// before its file is created, so that an end never misses a file that is
// being created as it looks; once the end has begun, no new slot is taken,
// and a slot that the end took is never handed back.
#include "platform/unfinishedFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

// Far more than the replacing writes that run at once.
constexpr int kSlots = 16;

enum TSlotState : int { kFree, kFilling, kReserved, kNoted, kRemoving, kRemoved };
enum TEndState : int { kRunning, kEnding, kEnded };

struct TSlot {
  std::atomic<int> state{kFree};
  // The process that noted the file. A child of a fork (a library's helper
  // process, whatever forked it) has a copy of this table and of the
  // handler that runs the end, but the files its parent noted are the
  // parent's: their names may be another writer's by the time the child
  // ends.
  std::atomic<pid_t> owner{0};
  int directory = -1;
  char name[NAME_MAX + 1] = {};
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);
TSlot theSlots[kSlots];
std::atomic<int> theEnd{kRunning};

// Notes without a slot whose names are being freed: the end waits while
// there are any, as for a slot being freed, and then closes the count, so
// that one that begins later holds until the end's _exit rather than free a
// name that nothing waits for. Their files are not the end's to remove. A
// child forked while another thread frees such a name has a count that
// never falls: its end waits out its bound there.
std::atomic<int> theNotesFreeingWithoutASlot{0};
constexpr int kClosedToNotesWithoutASlot = INT_MIN / 2;

// How long the end waits for a file's creation or for another thread's
// removal: far longer than either takes, short enough for a user who asked
// to end.
constexpr std::chrono::nanoseconds kWaitStep = std::chrono::milliseconds(1);
constexpr int kWaitSteps = 1000;

// nanosleep: safe in a signal handler.
template <typename TStillWaiting>
void WaitWhile(TStillWaiting stillWaiting) {
  const timespec step{0, kWaitStep.count()};
  for (int steps = 0; steps < kWaitSteps && stillWaiting(); ++steps) nanosleep(&step, nullptr);
}

// With every signal held, only the end's _exit ends this.
[[noreturn]] void HoldUntilTheEnd() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) pause();
}

// A thread holds every signal while any of its notes is in a window (its
// file being created or its name freed), and gets the mask it had before
// the first back after the last, in whatever order they end.
thread_local int theWindowsOpen = 0;
thread_local sigset_t theMaskBeforeWindows;

}  // namespace

void TUnfinishedFile::HoldSignals() {
  if (signalsHeld_) return;
  signalsHeld_ = true;
  if (theWindowsOpen++ > 0) return;
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &theMaskBeforeWindows);
}

void TUnfinishedFile::RestoreSignals() {
  if (!signalsHeld_) return;
  signalsHeld_ = false;
  if (--theWindowsOpen == 0) pthread_sigmask(SIG_SETMASK, &theMaskBeforeWindows, nullptr);
}

void TUnfinishedFile::Reserve(int directory, const std::string& name) {
  Forget();
  if (name.empty() || name.size() > NAME_MAX) return;
  HoldSignals();
  for (int slot = 0; slot < kSlots; ++slot) {
    int free = kFree;
    if (!theSlots[slot].state.compare_exchange_strong(free, kFilling)) continue;
    theSlots[slot].owner.store(::getpid());
    theSlots[slot].directory = directory;
    std::memcpy(theSlots[slot].name, name.c_str(), name.size() + 1);
    theSlots[slot].state.store(kReserved);
    slot_ = slot;
    break;
  }
  // Looked at after the slot is taken: either the end sees the slot, or
  // this sees the end.
  if (theEnd.load() == kRunning) return;
  if (slot_ >= 0) theSlots[slot_].state.store(kFree);
  HoldUntilTheEnd();
}

void TUnfinishedFile::StopFreeingWithoutASlot() {
  if (!freeingWithoutASlot_) return;
  freeingWithoutASlot_ = false;
  theNotesFreeingWithoutASlot.fetch_sub(1);
}

void TUnfinishedFile::Created() {
  StopFreeingWithoutASlot();
  if (slot_ >= 0) theSlots[slot_].state.store(kNoted);
  RestoreSignals();
}

void TUnfinishedFile::Forget() {
  StopFreeingWithoutASlot();
  if (slot_ >= 0) {
    TSlot& slot = theSlots[slot_];
    // Reserved or noted: the end has not taken it, or it would be removing.
    int state = slot.state.load();
    while ((state == kReserved || state == kNoted) && !slot.state.compare_exchange_weak(state, kFree)) {
    }
    slot_ = -1;
    // The end took the file: its name may be another writer's by now, which
    // a rename or a removal by this writer would take or destroy; and the
    // directory must stay open while the removal reaches through it.
    if (state != kReserved && state != kNoted) HoldUntilTheEnd();
  }
  RestoreSignals();
}

// A note without a slot (a full table, a name too long) still makes an end
// wait while its name is freed, and holds the thread's signals as any note
// does: the end cannot remove its file, but it must not end the process
// between the renames that keep the version replaced.
void TUnfinishedFile::Freeing() {
  HoldSignals();
  if (slot_ < 0) {
    if (freeingWithoutASlot_) return;
    freeingWithoutASlot_ = true;
    if (theNotesFreeingWithoutASlot.fetch_add(1) < 0) HoldUntilTheEnd();
    return;
  }
  // Reserved: still in the window of its creation.
  int state = kNoted;
  if (theSlots[slot_].state.compare_exchange_strong(state, kReserved) || state == kReserved) return;
  // The end took the file: its name is no longer this writer's to free.
  slot_ = -1;
  HoldUntilTheEnd();
}

void RemoveUnfinishedFiles() {
  int running = kRunning;
  if (!theEnd.compare_exchange_strong(running, kEnding)) {
    WaitWhile([] { return theEnd.load() == kEnding; });
    return;
  }
  // getpid: safe in a signal handler, and never an answer cached from
  // before a fork.
  const pid_t self = ::getpid();
  for (TSlot& slot : theSlots) {
    // A file being created is there, or not, in a moment, and a name being
    // freed is free, or not: also one whose writer began to free it after
    // the end first looked.
    bool taken = false;
    WaitWhile([&] {
      if (slot.owner.load() != self) return false;
      int state = kNoted;
      taken = slot.state.compare_exchange_strong(state, kRemoving);
      return state == kReserved;
    });
    if (!taken) continue;
    ::unlinkat(slot.directory, slot.name, 0);
    slot.state.store(kRemoved);
  }
  WaitWhile([] {
    int none = 0;
    return !theNotesFreeingWithoutASlot.compare_exchange_strong(none, kClosedToNotesWithoutASlot);
  });
  theEnd.store(kEnded);
}

}  // namespace platform
