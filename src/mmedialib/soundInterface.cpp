// The engine-independent half of the sound interface: start rules by kind,
// music bookkeeping, volume groups and the signal protocol.
#include "mmedialib/soundInterface.h"

#include <cstdint>

// The key keeps only the part before the first '#', made absolute and normalized; for example,
// "music/a.ogg#2" and "music/a.ogg" give the same key.
std::string TSoundInterface::SoundKey(const TPath& file) {
  // Cut first: what follows the '#' is no part of the path to make absolute.
  std::string cut = file.string();
  const size_t hash = cut.find('#');
  if (hash != std::string::npos) cut.resize(hash);
  // An empty cut is answered as it is, without asking the filesystem.
  if (cut.empty()) return cut;
  std::error_code error;
  const TPath full = std::filesystem::absolute(TPath(cut), error);
  // When absolute fails, the cut path is only normalized, so the key may stay relative.
  return error ? TPath(cut).lexically_normal().string() : full.lexically_normal().string();
}

// Effects and character sounds share the sound group, so value 80 with group 50 gives 40, and 33
// with group 50 gives 16.
int TSoundInterface::ScaleVolume(int value, int kind) const {
  int group = 0;
  switch (kind) {
    case kSoundMusic: group = GetMusicVolume(); break;
    case kSoundEffect:
    case kSoundCharacter: group = GetSoundVolume(); break;
    case kSoundSpeech: group = GetSpeechVolume(); break;
    case kSoundMovie: group = GetMovieVolume(); break;
    case kSoundGlobal: group = GetGlobalVolume(); break;
    default: return 0;
  }
  // 64-bit: a script may pass any volume.
  return static_cast<int>(static_cast<int64_t>(value) * group / 100);
}

void TSoundInterface::SetVolumes(int music, int sound, int speech, int movie, int global) {
  // A value out of range leaves its group alone, here and for the playing
  // sounds, which hear of it as -1.
  auto take = [](int value, std::atomic<int>& stored) {
    // The unsigned cast turns a negative value into a huge one, so -1 and 101 both fail this one
    // test.
    if (static_cast<unsigned>(value) > 100u) return -1;
    stored.store(value, std::memory_order_relaxed);
    return value;
  };
  music = take(music, musicVolume_);
  sound = take(sound, soundVolume_);
  speech = take(speech, speechVolume_);
  movie = take(movie, movieVolume_);
  global = take(global, globalVolume_);
  // Each rejected group reaches the playing sounds as -1.
  ApplyVolumes(music, sound, speech, movie, global);
}

int TSoundInterface::StartSound(const TPath& file, int volume, int balance, bool loop, int kind, bool fade,
                                int offsetMs) {
  // A disabled engine starts nothing and leaves the current music as it was.
  if (disabled_) return -1;
  if (kind == kSoundMusic) {
    const bool sameFile = !currentMusic_.empty() && SoundKey(file) == SoundKey(currentMusic_);
    // Only a live item of the same music ends the call; a stopped or finished one is started again
    // below.
    if (sameFile && IsSoundLiveByFile(currentMusic_)) {
      // With fade, the playing music is kept so a fade of all sounds spares it; no new item is
      // made and no id is answered.
      if (fade) KeepSound(currentMusic_);
      return -1;
    }
    // Without fade, the old music is not faded here.
    if (!sameFile && fade && !currentMusic_.empty()) FadeOutSound(currentMusic_);
    currentMusic_ = file;
    // Music always loops and is never reused, whatever loop says.
    return Play(currentMusic_, volume, balance, true, false, fade, kSoundMusic, offsetMs);
  }
  // Character sounds ask for reuse, so a stopped item of the same file is started again.
  if (kind == kSoundCharacter) return Play(file, volume, balance, loop, true, false, kSoundCharacter, offsetMs);
  return Play(file, volume, balance, loop, false, false, kind, offsetMs);
}

void TSoundInterface::KeepMusicIfCurrent(const TPath& file) {
  if (!currentMusic_.empty() && SoundKey(file) == SoundKey(currentMusic_)) KeepSound(currentMusic_);
}

void TSoundInterface::KeepCurrentMusic() {
  if (!currentMusic_.empty()) KeepSound(currentMusic_);
}

void TSoundInterface::StopMusic(bool fade) {
  if (currentMusic_.empty()) return;
  if (fade) {
    FadeOutSound(currentMusic_);
  } else {
    StopSoundByFile(currentMusic_);
  }
  // The music is forgotten either way, so starting the same file again makes a new item.
  currentMusic_.clear();
}

void TSoundInterface::OnSignal(const TSignalMessage& message, TSignalMessage& reply) {
  // Codes that only act, and unknown codes, leave the reply's code at 0.
  reply.code = 0;
  auto answer = [&](int value) {
    reply.code = message.code;
    reply.value1 = value;
  };
  switch (message.code) {
    case kSignalSoundIsPlayingByFile: answer(IsSoundPlayingByFile(message.file) ? 1 : 0); break;
    case kSignalSoundIsMuted: answer(muted_ ? 1 : 0); break;
    case kSignalSoundMute: MuteAll(message.value1 != 0); break;
    case kSignalSoundIsDisabled: answer(disabled_ ? 1 : 0); break;
    case kSignalSoundMusicVolume: answer(GetMusicVolume()); break;
    case kSignalSoundSpeechVolume: answer(GetSpeechVolume()); break;
    case kSignalSoundMovieVolume: answer(GetMovieVolume()); break;
    case kSignalSoundGlobalVolume: answer(GetGlobalVolume()); break;
    case kSignalSoundStart:
      // A start by signal always fades and begins at 0; value4 carries the kind.
      StartSound(message.file, message.value1, message.value2, message.value3 != 0, message.value4, true, 0);
      break;
    case kSignalSoundStopByFile: StopSoundByFile(message.file); break;
    case kSignalSoundFadeStep: UpdateFade(message.value1 != 0); break;
    default: break;
  }
}
