// Movie sound through OpenAL, and the audio clock.
#include "mmedialib/movieAudioOutput.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "baselib/log.h"
#include "baselib/signalslot.h"
#include "mmedialib/audioDevice.h"
#include "mmedialib/movieAudioDecoder.h"
#include "mmedialib/movieClock.h"
#include "mmedialib/soundInterface.h"

namespace {

constexpr auto kPassPause = std::chrono::milliseconds(5);

// OpenAL Soft tells the source's place together with the output latency,
// so the clock can stand at what leaves the speakers.
TMovieAudioOutput::TLatencyQuery FindLatencyQuery() {
  if (!alIsExtensionPresent("AL_SOFT_source_latency")) return nullptr;
  return reinterpret_cast<TMovieAudioOutput::TLatencyQuery>(alGetProcAddress("alGetSourcedvSOFT"));
}

// The movie's source with its buffers, all of them or none: when one
// cannot be made (game sounds may hold every source there is), what was made
// goes back at once, and everything goes back when the output ends.
class TMovieVoice {
 public:
  TMovieVoice() {
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
      source_ = 0;
      return;
    }
    alGenBuffers(TMovieAudioOutput::kBufferCount, buffers_);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteSources(1, &source_);
      source_ = 0;
    }
  }
  ~TMovieVoice() {
    if (!source_) return;
    // Queued buffers can only go once the source has let them go.
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(TMovieAudioOutput::kBufferCount, buffers_);
  }
  TMovieVoice(const TMovieVoice&) = delete;
  TMovieVoice& operator=(const TMovieVoice&) = delete;

  bool Made() const { return source_ != 0; }
  ALuint Source() const { return source_; }
  const ALuint* Buffers() const { return buffers_; }

 private:
  ALuint source_ = 0;
  ALuint buffers_[TMovieAudioOutput::kBufferCount] = {};
};

}  // namespace

TMovieAudioOutput::TMovieAudioOutput(TMovieAudioDecoder& decoder, TMovieClock& clock,
                                     const TMovieAudioControls& controls)
    : decoder_(decoder), clock_(clock), controls_(controls) {}

bool TMovieAudioOutput::Muted() const {
  if (controls_.focusMuted && controls_.focusMuted->load()) return true;
  if (!controls_.sound) return false;
  TSignalMessage reply;
  controls_.sound->OnSignal(TSignalMessage(kSignalSoundIsMuted), reply);
  return reply.code == kSignalSoundIsMuted && reply.value1 != 0;
}

void TMovieAudioOutput::Run() {
  if (!OpenAudioDevice()) {
    audible_ = false;
    finished_ = true;
    return;
  }
  const TMovieVoice voice;
  if (!voice.Made()) {
    LOG_ERR("Could not make an OpenAL source for the movie's sound");
    audible_ = false;
    finished_ = true;
    return;
  }
  const ALuint source = voice.Source();
  alSourcef(source, AL_PITCH, 1.0f);
  alSource3f(source, AL_POSITION, 0, 0, 0);
  alSource3f(source, AL_VELOCITY, 0, 0, 0);
  alSource3f(source, AL_DIRECTION, 0, 0, 0);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0);
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcei(source, AL_LOOPING, AL_FALSE);
  latencyQuery_ = FindLatencyQuery();
  std::deque<ALuint> free(voice.Buffers(), voice.Buffers() + kBufferCount);

  while (!controls_.abort->load()) {
    alSourcef(source, AL_GAIN, Muted() ? 0.0f : controls_.gain);
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (controls_.paused && controls_.paused->load()) {
      if (state == AL_PLAYING) alSourcePause(source);
    } else {
      Feed(source, free);
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      // A source that ran dry (the decoder fell behind) starts again,
      // without what it played.
      if (state == AL_STOPPED) DropHeard(source, free);
      if (state != AL_PLAYING && !queued_.empty()) alSourcePlay(source);
      unheard_ = 0;
      UpdateClock(source);
      if (queued_.empty() && decoder_.Finished()) break;
    }
    std::this_thread::sleep_for(kPassPause);
  }
  finished_ = true;
}

void TMovieAudioOutput::Feed(ALuint source, std::deque<ALuint>& free) {
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0 && !queued_.empty(); --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    queued_.pop_front();
    free.push_back(buffer);
  }
  const ALenum format = decoder_.Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  uint8_t block[kBufferBytes];
  while (!free.empty()) {
    double firstPts = NAN;
    const int bytes = decoder_.Read(block, kBufferBytes, firstPts);
    if (bytes <= 0) break;
    const ALuint buffer = free.front();
    free.pop_front();
    alBufferData(buffer, format, block, bytes, TMovieAudioDecoder::kSampleRate);
    // A source that stopped before this buffer went on will not have played
    // it when it is started again.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) ++unheard_;
    alSourceQueueBuffers(source, 1, &buffer);
    queued_.push_back({buffer, bytes, firstPts});
  }
}

void TMovieAudioOutput::DropHeard(ALuint source, std::deque<ALuint>& free) {
  // It played all it held when it stopped, whenever that was; starting it
  // with that would play it again.
  for (int heard = static_cast<int>(queued_.size()) - unheard_; heard > 0; --heard) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    queued_.pop_front();
    free.push_back(buffer);
  }
}

void TMovieAudioOutput::UpdateClock(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  // A starved or stopped source says nothing of where the sound is; the
  // clock then runs on from its last setting.
  if (state != AL_PLAYING || queued_.empty()) return;
  const double now = MovieTimeNow();
  double offsetSeconds = 0, latency = 0;
  if (latencyQuery_) {
    ALdouble values[2] = {0, 0};
    latencyQuery_(source, AL_SEC_OFFSET_LATENCY_SOFT, values);
    offsetSeconds = values[0];
    latency = values[1];
  } else {
    ALfloat seconds = 0;
    alGetSourcef(source, AL_SEC_OFFSET, &seconds);
    offsetSeconds = seconds;
  }
  // The offset counts from the start of the oldest buffer still queued.
  int64_t offset = static_cast<int64_t>(std::llround(offsetSeconds * TMovieAudioDecoder::kSampleRate)) *
                   decoder_.Channels() * 2;
  for (const TQueued& queued : queued_) {
    if (offset < queued.bytes) {
      if (std::isnan(queued.firstPts)) return;
      const double playing = queued.firstPts + static_cast<double>(offset) / decoder_.BytesPerSecond();
      clock_.Set(playing - latency, now);
      return;
    }
    offset -= queued.bytes;
  }
}
