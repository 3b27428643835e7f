// The process-wide OpenAL device and context behind OpenAudioDevice.
#include "mmedialib/audioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "baselib/log.h"

namespace {

// kFailed is set before the attempt and kept after it fails, so later OpenAudioDevice calls return
// false without retrying; only CloseAudioDevice puts the state back to kClosed.
enum class TDeviceState { kClosed, kOpen, kFailed };

struct TAudioDevice {
  std::mutex mutex;
  TDeviceState state = TDeviceState::kClosed;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Kept while the device is closed, so a gain set earlier is applied when OpenAudioDevice sets up
  // the listener.
  float listenerGain = 1.0f;
  // Limits the atexit registration to one, even when the device is closed and opened again.
  bool closeAtExitRegistered = false;
};

TAudioDevice& Device() {
  // Never destroyed: the exit handler and late threads may still reach it.
  static auto* device = new TAudioDevice;
  return *device;
}

// The listener stands at the origin looking down -z, where the sources sit;
// a source's x position carries its balance.
void SetUpListener(float gain) {
  const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
  alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, gain);
}

// Goes to stdout as well as to the log, flushed at once so the text is not left in the buffer.
void ReportFailure(const char* text) {
  LOG_ERR("%s", text);
  std::printf("%s\n", text);
  std::fflush(stdout);
}

}  // namespace

bool OpenAudioDevice() {
  TAudioDevice& audio = Device();
  std::lock_guard lock(audio.mutex);
  // Only a closed device is opened; an open one answers true, a failed one false.
  if (audio.state != TDeviceState::kClosed) return audio.state == TDeviceState::kOpen;
  // Marked failed up front so every early return below leaves kFailed behind.
  audio.state = TDeviceState::kFailed;
  audio.device = alcOpenDevice(nullptr);
  if (!audio.device) {
    ReportFailure("Failed to open the audio device");
    return false;
  }
  audio.context = alcCreateContext(audio.device, nullptr);
  // On failure, whatever was acquired is released in reverse order and both pointers are cleared.
  if (!audio.context || !alcMakeContextCurrent(audio.context)) {
    ReportFailure("Failed to create the audio context");
    if (audio.context) alcDestroyContext(audio.context);
    alcCloseDevice(audio.device);
    audio.context = nullptr;
    audio.device = nullptr;
    return false;
  }
  SetUpListener(audio.listenerGain);
  audio.state = TDeviceState::kOpen;
  if (!audio.closeAtExitRegistered) {
    audio.closeAtExitRegistered = true;
    // Registered while the mutex is held; CloseAudioDevice takes the same mutex when it runs at
    // exit.
    std::atexit(CloseAudioDevice);
  }
  return true;
}

void CloseAudioDevice() {
  TAudioDevice& audio = Device();
  std::lock_guard lock(audio.mutex);
  // Only an open device owns a context and a device; from kFailed the pointers are already null
  // and the state just returns to kClosed, which lets the next open try again.
  if (audio.state == TDeviceState::kOpen) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(audio.context);
    alcCloseDevice(audio.device);
  }
  audio.context = nullptr;
  audio.device = nullptr;
  audio.state = TDeviceState::kClosed;
}

bool IsAudioDeviceOpen() {
  TAudioDevice& audio = Device();
  std::lock_guard lock(audio.mutex);
  return audio.state == TDeviceState::kOpen;
}

void SetListenerGain(float gain) {
  TAudioDevice& audio = Device();
  std::lock_guard lock(audio.mutex);
  // Clamped at 0, e.g. -0.5 becomes 0; values above 1 pass unchanged. While closed the value is
  // only stored.
  audio.listenerGain = gain > 0.0f ? gain : 0.0f;
  if (audio.state == TDeviceState::kOpen) alListenerf(AL_GAIN, audio.listenerGain);
}

float GetListenerGain() {
  TAudioDevice& audio = Device();
  std::lock_guard lock(audio.mutex);
  return audio.listenerGain;
}
