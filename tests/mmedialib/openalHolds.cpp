// The wrapped OpenAL calls behind HoldNextRefill.
#include "mmedialib/openalHolds.h"

#include <AL/al.h>
#include <dlfcn.h>

#include <atomic>

#include "mmedialib/waveRecording.h"

namespace soundtest {

namespace {

// Holds the point armed for the next hold. kNone means nothing is armed, or the armed hold was
// already taken.
std::atomic<TRefillHold> armedHold{TRefillHold::kNone};

void HoldIfArmed(TRefillHold at, ALuint source, ALsizei count) {
  TRefillHold armed = at;
  // Only calls on exactly one buffer take the hold. The compare-exchange checks that the armed
  // point matches this call and disarms it in one step, so only one call, on whatever thread,
  // waits.
  if (count != 1 || !armedHold.compare_exchange_strong(armed, TRefillHold::kNone)) return;
  // Not on the writer's clock: reading it takes the lock the writer mixes
  // under, from inside the feeder's pass.
  WaitUntil([source] {
    // If the query writes nothing, the source counts as still playing and the wait goes on.
    ALint state = AL_PLAYING;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state != AL_PLAYING;
  });
}

}  // namespace

void HoldNextRefill(TRefillHold at) { armedHold = at; }

// This is also true when nothing was armed at all.
bool RefillHoldTaken() { return armedHold == TRefillHold::kNone; }

}  // namespace soundtest

extern "C" void alSourceUnqueueBuffers(ALuint source, ALsizei count, ALuint* buffers) {
  using TUnqueue = void (*)(ALuint, ALsizei, ALuint*);
  // RTLD_NEXT finds the OpenAL library's own function behind this wrapper. It is looked up once,
  // on the first call.
  static const auto unqueue = reinterpret_cast<TUnqueue>(dlsym(RTLD_NEXT, "alSourceUnqueueBuffers"));
  // The real unqueue runs first, so the hold falls after the buffer is off the source, where the
  // feeder would refill it.
  unqueue(source, count, buffers);
  soundtest::HoldIfArmed(soundtest::TRefillHold::kWhileRefilling, source, count);
}

extern "C" void alSourceQueueBuffers(ALuint source, ALsizei count, const ALuint* buffers) {
  using TQueue = void (*)(ALuint, ALsizei, const ALuint*);
  static const auto queue = reinterpret_cast<TQueue>(dlsym(RTLD_NEXT, "alSourceQueueBuffers"));
  // The buffer is queued before any hold, so the wait comes once it is on the source.
  queue(source, count, buffers);
  soundtest::HoldIfArmed(soundtest::TRefillHold::kOnceQueued, source, count);
}
