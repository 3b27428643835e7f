// One sound's OpenAL source, its two buffers and its decoder.
#include "mmedialib/soundStream.h"

#include <AL/al.h>

#include <climits>

#include "baselib/log.h"
#include "mmedialib/audioDevice.h"
#include "mmedialib/soundDecoder.h"

namespace soundengine {

namespace {

// A source never has more than its two buffers queued; a larger count can
// only come from a broken state, and is left alone.
constexpr ALint kMaxProcessedBuffers = 100;
// Rewinds of a looping sound within one block: a sound of a few samples
// still fills the block, but cannot keep the thread busy for long.
constexpr int kMaxRewindsPerBlock = 64;

int ClampToInt(int64_t value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

}  // namespace

Stream::Stream(const uint8_t* data, size_t size, bool loop, const std::string& name) : name_(name), loop_(loop) {
  OpenAudioDevice();
  decoder_ = OpenSoundDecoder(data, size, name);
  if (!decoder_) return;

  alGetError();
  alGenBuffers(2, buffers_);
  if (alGetError() != AL_NO_ERROR) {
    LOG_ERR("No OpenAL buffers for '%s'", name.c_str());
    buffers_[0] = buffers_[1] = 0;
    decoder_.reset();
    return;
  }
  alGenSources(1, &source_);
  if (alGetError() != AL_NO_ERROR) {
    LOG_ERR("No OpenAL source for '%s'", name.c_str());
    alDeleteBuffers(2, buffers_);
    buffers_[0] = buffers_[1] = 0;
    source_ = 0;
    decoder_.reset();
    return;
  }
  alFormat_ = decoder_->GetChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  block_.resize(kBufferBytes);
  ended_ = false;
  alSourcef(source_, AL_PITCH, 1.0f);
  alSourcef(source_, AL_GAIN, 0.0f);  // silent until its item sets the gain
  alSource3f(source_, AL_POSITION, 0.0f, 0.0f, -0.1f);
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
  alSourcef(source_, AL_REFERENCE_DISTANCE, 1.0f);
  alSourcef(source_, AL_ROLLOFF_FACTOR, 1.0f);
  alSourcei(source_, AL_LOOPING, AL_FALSE);
}

Stream::~Stream() {
  if (!source_) return;
  alSourceStop(source_);
  UnqueueAll();
  alDeleteSources(1, &source_);
  alDeleteBuffers(2, buffers_);
}

bool Stream::stream(unsigned int buffer) {
  if (!source_ || ended_) return false;
  int filled = 0;
  int rewinds = 0;
  bool rewound = false;
  while (filled < kBufferBytes) {
    const int got = decoder_->Read(block_.data() + filled, kBufferBytes - filled);
    if (got > 0) {
      filled += got;
      rewound = false;
      continue;
    }
    // Data that yields nothing right after a rewind cannot loop.
    if (!loop_ || rewound || ++rewinds > kMaxRewindsPerBlock || !decoder_->Rewind()) break;
    rewound = true;
  }
  if (filled == 0) {
    ended_ = true;
    return false;
  }
  alBufferData(buffer, alFormat_, block_.data(), filled, decoder_->GetSampleRate());
  return true;
}

bool Stream::Play() {
  if (state_ != kStreamPlaying) return true;
  if (!source_) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return true;
  ALint queued = 0;
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  // A source that ran dry played all it had been given before it stopped,
  // whoever looked at it last: only what was queued since then is new.
  // Starting it with the rest would play those buffers again.
  if (state == AL_STOPPED && queued > unheard_) {
    Refill(queued - unheard_);
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  }
  if (queued == 0) {
    for (ALuint buffer : buffers_) {
      if (!stream(buffer)) break;
      alSourceQueueBuffers(source_, 1, &buffer);
      ++queued;
    }
    if (queued == 0) return false;
  }
  alSourcePlay(source_);
  unheard_ = 0;
  return true;
}

void Stream::Start() {
  if (!source_) return;
  state_ = kStreamPlaying;
  if (ended_) {
    alSourceStop(source_);
    UnqueueAll();
    decoder_->Rewind();
    ended_ = false;
  }
  Play();
}

bool Stream::Update() {
  if (state_ != kStreamPlaying) return true;
  if (!source_) {
    state_ = kStreamStopped;
    return false;
  }
  if (ended_) {
    // The last buffers still sound; the stream stops once they are heard.
    if (IsSourcePlaying()) return true;
    state_ = kStreamStopped;
    return false;
  }
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  if (processed > kMaxProcessedBuffers) return false;
  // A source that ran dry meanwhile is started again by Play.
  Refill(processed);
  return true;
}

void Stream::Refill(int count) {
  for (; count > 0; --count) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    if (!stream(buffer)) continue;
    // Looked at just before the buffer goes on: a source stopped by then
    // does not play it until it is started again. One still playing is
    // taken to play it, as it does unless it runs dry in between.
    if (IsSourceStopped()) ++unheard_;
    alSourceQueueBuffers(source_, 1, &buffer);
  }
}

bool Stream::Seek(int ms) {
  if (!source_) return false;
  // The queued buffers hold the old position: they go.
  alSourceStop(source_);
  UnqueueAll();
  const bool found = decoder_->Seek(ms);
  ended_ = false;
  if (state_ == kStreamPlaying) Play();
  return found;
}

void Stream::Pause() {
  if (source_) alSourcePause(source_);
  state_ = kStreamPaused;
}

void Stream::Stop() {
  if (source_) {
    alSourceStop(source_);
    UnqueueAll();
  }
  state_ = kStreamStopped;
}

void Stream::UnqueueAll() {
  if (!source_) return;
  ALint queued = 0;
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // Detaching every buffer at once works on a stopped source, whatever the
  // count; a playing or paused source keeps its queue.
  if (queued > 0 && (state == AL_STOPPED || state == AL_INITIAL)) {
    alSourcei(source_, AL_BUFFER, 0);
    unheard_ = 0;
  }
}

int Stream::GetPosition() const { return decoder_ ? ClampToInt(decoder_->GetPositionMs()) : 0; }

int Stream::GetLength() const { return decoder_ ? ClampToInt(decoder_->GetLengthMs()) : -1; }

void Stream::SetGain(float gain) {
  if (source_) alSourcef(source_, AL_GAIN, gain < 0.0f ? 0.0f : gain);
}

void Stream::SetSourcePosition(float x, float y, float z) {
  if (source_) alSource3f(source_, AL_POSITION, x, y, z);
}

bool Stream::IsSourceStopped() const {
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_STOPPED;
}

bool Stream::IsSourcePlaying() const {
  if (!source_) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

int Stream::GetChannels() const { return decoder_ ? decoder_->GetChannels() : 0; }

int Stream::GetSampleRate() const { return decoder_ ? decoder_->GetSampleRate() : 0; }

}  // namespace soundengine
