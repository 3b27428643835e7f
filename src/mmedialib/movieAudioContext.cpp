// The shared OpenAL output, as the movie player finds or opens it.
#include "mmedialib/movieAudioContext.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>
#include <mutex>

#include "baselib/log.h"

namespace {

struct TMovieAudioContext {
  std::mutex mutex;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool closeAtExit = false;
};

TMovieAudioContext& Shared() {
  // Never destroyed: the exit handler may run after static destructors.
  static auto* shared = new TMovieAudioContext;
  return *shared;
}

}  // namespace

bool OpenMovieAudioContext() {
  TMovieAudioContext& shared = Shared();
  std::lock_guard lock(shared.mutex);
  // The sound engine may have opened the output already.
  if (alcGetCurrentContext()) return true;
  shared.device = alcOpenDevice(nullptr);
  if (!shared.device) {
    LOG_ERR("Failed to open the audio device for the movie");
    return false;
  }
  shared.context = alcCreateContext(shared.device, nullptr);
  if (!shared.context || !alcMakeContextCurrent(shared.context)) {
    LOG_ERR("Failed to create the audio context for the movie");
    if (shared.context) alcDestroyContext(shared.context);
    alcCloseDevice(shared.device);
    shared.context = nullptr;
    shared.device = nullptr;
    return false;
  }
  if (!shared.closeAtExit) {
    shared.closeAtExit = true;
    std::atexit(CloseMovieAudioContext);
  }
  return true;
}

void CloseMovieAudioContext() {
  TMovieAudioContext& shared = Shared();
  std::lock_guard lock(shared.mutex);
  if (!shared.context) return;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(shared.context);
  alcCloseDevice(shared.device);
  shared.context = nullptr;
  shared.device = nullptr;
}
