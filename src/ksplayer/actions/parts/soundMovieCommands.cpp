// The sound, music, volume and movie commands. Sounds go to the sound
// engine, which exists while the game runs with sound; without it they do
// nothing. A movie is played by the master control: the part ends the call,
// no action runs while the movie plays, and the action goes on with its next
// part afterwards.
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionCall.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/actions/parts/mediaCommands.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/runningGame.h"
#include "kstables/gameXmlNames.h"
#include "mmedialib/soundInterface.h"

using namespace xmlname;

namespace {

// Two stored file names naming the same file.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  return a.lexically_normal() == b.lexically_normal();
}

int ClampVolume(int64_t volume) { return static_cast<int>(std::clamp<int64_t>(volume, 0, 100)); }

// A sound effect; unless AltInt2 says otherwise it is kept when all sounds
// fade out.
void StartSoundPart(TActionCall& call, bool loop) {
  TSoundInterface* sound = RunningSoundEngine();
  if (call.IsSkipping() || !sound) return;
  const std::filesystem::path file = call.Path();
  const int id = sound->StartSound(file, call.Int(), call.AltInt(), loop, kSoundEffect, false, 0);
  if (id != -1 && call.AltInt2() == 0) sound->KeepSound(file);
}

void PlaySound(TActionCall& call) { StartSoundPart(call, false); }
void PlaySoundLooped(TActionCall& call) { StartSoundPart(call, true); }

void StopSound(TActionCall& call) {
  if (TSoundInterface* sound = RunningSoundEngine()) sound->StopSoundByFile(call.Path());
}

void WaitForSound(TActionCall& call) {
  TSoundInterface* sound = RunningSoundEngine();
  if (call.IsSkipping() || !sound) return;
  if (sound->IsSoundPlayingByFile(call.Path())) call.Wait();
}

// Int is a percent of the group's volume: the music's when the file is the
// shown scene's music, the sound effects' otherwise.
void SetSoundProperties(TActionCall& call) {
  TSoundInterface* sound = RunningSoundEngine();
  if (!sound) return;
  const std::filesystem::path file = call.Path();
  const TObjectHandle scene = call.Game().GetLink(GameCurrentScene);
  const bool music = SameFile(file, scene.GetPath(SceneBackgroundMusic));
  const int64_t group = music ? sound->GetMusicVolume() : sound->GetSoundVolume();
  // 64 bits: the percent is any stored int; the engine clamps the volume.
  const int64_t volume = std::clamp<int64_t>(group * call.Int() / 100, INT32_MIN, INT32_MAX);
  sound->SetSoundPropertiesByFile(file, static_cast<int>(volume), call.AltInt(), music ? kSoundMusic : kSoundEffect,
                                  false, false);
}

// The scene's music starts through the scene's own reaction to the change;
// a skip changes it silently and the skip's end starts the final scene's.
void SetSceneMusic(TActionCall& call) {
  TObjectHandle scene = call.Link();
  if (scene.IsNull()) scene = call.Game().GetLink(GameCurrentScene);
  scene.SetInt(SceneMusicVolume, call.Int(), kWriteOnChange);
  scene.SetInt(SceneMusicBalance, call.AltInt(), kWriteOnChange);
  const std::filesystem::path file = call.Path();
  if (!call.IsSkipping()) {
    scene.SetPath(SceneBackgroundMusic, file, kWriteNotifyOnChange);
    return;
  }
  if (SameFile(file, scene.GetPath(SceneBackgroundMusic))) return;
  if (TSkipContext* context = call.SkipContext()) context->AddMusicScene(scene);
  scene.SetPath(SceneBackgroundMusic, file, kWriteOnChange);
}

// Int names the group (0 sound, 1 music, 2 speech, 3 movie, 4 global);
// AltInt sets it to AltInt2 (0), adds (1) or subtracts (2) it.
void SetVolume(TActionCall& call) {
  TSoundInterface* sound = RunningSoundEngine();
  const int group = call.Int();
  if (!sound || group < 0 || group > 4) return;
  const int volumes[] = {sound->GetSoundVolume(), sound->GetMusicVolume(), sound->GetSpeechVolume(),
                         sound->GetMovieVolume(), sound->GetGlobalVolume()};
  const int64_t current = volumes[group];
  int64_t wanted = current;
  switch (call.AltInt()) {
    case 0: wanted = call.AltInt2(); break;
    case 1: wanted = current + call.AltInt2(); break;
    case 2: wanted = current - call.AltInt2(); break;
    default: break;
  }
  int changed[] = {-1, -1, -1, -1, -1};
  changed[group] = ClampVolume(wanted);
  sound->SetVolumes(changed[1], changed[0], changed[2], changed[3], changed[4]);
}

// Kinds 0 and 1 pause every sound while the movie plays, 3 stops them.
constexpr int kMoviePausesSounds = 1;
constexpr int kMovieStopsSounds = 3;

// AltInt 0 chooses the kind: a movie leading into a scene or character
// change stops the sounds, any other pauses them.
int MovieKind(const TActionCall& call) {
  if (call.AltInt() != 0) return call.AltInt();
  const int next = call.Position() + 1;
  if (next >= call.PartCount()) return kMoviePausesSounds;
  switch (call.Parts()[static_cast<size_t>(next)].GetInt(ActionPartCommand)) {
    case eCmdShowScene:
    case eCmdChangeScene:
    case eCmdShowCharacter:
    case eCmdChangeCharacter: return kMovieStopsSounds;
    default: return kMoviePausesSounds;
  }
}

void PlayMovie(TActionCall& call) {
  if (call.IsSkipping()) return;
  if (TMasterControl* master = GetMasterControl()) master->PlayMovie(call.Path(), call.Int() != 0, MovieKind(call));
  // The action continues with the next part once the movie is over.
  TObjectHandle active = call.Active();
  active.SetInt(ActionActionPartIndex, call.Position() + 1, kWriteNotifyOnChange);
  call.Wait();
}

}  // namespace

void RegisterSoundMovieCommands(TActionCommandGroupRegistrar& group) {
  group.Add(eCmdPlaySound, &PlaySound);
  group.Add(eCmdPlaySoundLooped, &PlaySoundLooped);
  group.Add(eCmdStopSound, &StopSound);
  group.Add(eCmdWaitForSound, &WaitForSound);
  group.Add(eCmdSetSoundProperties, &SetSoundProperties);
  group.Add(eCmdSetSceneMusic, &SetSceneMusic);
  group.Add(eCmdSetVolume, &SetVolume);
  group.Add(eCmdPlayMovie, &PlayMovie);
}
