// OpenAL objects as the tests see them.
#include "openalObjects.h"

#include <AL/al.h>

namespace alobjects {

namespace {
// Far above what any test makes (OpenAL Soft's default limit is 256 sources).
constexpr ALuint kHighestId = 4096;
}  // namespace

int CountBuffers() {
  int count = 0;
  for (ALuint id = 1; id <= kHighestId; ++id) count += alIsBuffer(id) ? 1 : 0;
  return count;
}

std::vector<float> SourceGains() {
  std::vector<float> gains;
  for (ALuint id = 1; id <= kHighestId; ++id) {
    if (!alIsSource(id)) continue;
    ALfloat gain = -1;
    alGetSourcef(id, AL_GAIN, &gain);
    gains.push_back(gain);
  }
  return gains;
}

TAllSourcesTaken::TAllSourcesTaken() {
  alGetError();
  while (sources_.size() < kHighestId) {
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) break;
    sources_.push_back(id);
  }
}

TAllSourcesTaken::~TAllSourcesTaken() {
  if (!sources_.empty()) alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
}

}  // namespace alobjects
