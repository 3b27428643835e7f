// Movie sound level from the sound engine's volumes.
#include "mmedialib/movieVolume.h"

#include <algorithm>

#include "baselib/signalslot.h"
#include "mmedialib/soundInterface.h"

namespace {
constexpr int kFullVolume = 100;

int AskVolume(TSignalSlot& sound, int code) {
  TSignalMessage reply;
  sound.OnSignal(TSignalMessage(code), reply);
  // A reply with another code means the engine did not answer the question, and the volume then
  // counts as full.
  return reply.code == code ? reply.value1 : kFullVolume;
}
}  // namespace

float MovieGainOf(int movieVolume, int globalVolume) {
  // For example, movie 80 with global 120 gives min 80, so the gain is 0.8. A negative volume
  // gives 0.
  const int volume = std::clamp(std::min(movieVolume, globalVolume), 0, kFullVolume);
  return static_cast<float>(volume) / kFullVolume;
}

float MovieSourceGain(float heardGain, float listenerGain) {
  if (listenerGain <= 0.0f) return 0.0f;
  // For example, heard 0.3 through a listener at 0.6 gives 0.5. Heard 0.9 would give 1.5, which is
  // kept to 1.
  return std::clamp(heardGain / listenerGain, 0.0f, 1.0f);
}

float AskMovieGain(TSignalSlot* sound) {
  if (!sound) return 1.0f;
  return MovieGainOf(AskVolume(*sound, kSignalSoundMovieVolume), AskVolume(*sound, kSignalSoundGlobalVolume));
}
