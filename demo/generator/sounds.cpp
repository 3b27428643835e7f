// The demo's sounds, made by our synthesiser: a quiet theme for the study,
// a brighter one for the garden, and the click of the door's lock. They are
// encoded as Ogg Vorbis into OUTDIR/sounds and packed like the pictures.
#include <cstdio>
#include <string>
#include <vector>

#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "synth/synthEncode.h"
#include "synth/synthSignal.h"

using namespace xmlname;

namespace {

// One note after the other, each with soft ends so they do not click.
synth::TPcm Melody(const std::vector<std::vector<double>>& chords, double noteSeconds, double amplitude) {
  synth::TPcm music = synth::Silence(0.0);
  for (const std::vector<double>& chord : chords)
    synth::Append(music, synth::Chord(chord, amplitude, noteSeconds, 44100, 2, 40.0));
  return music;
}

// Writes the sound as sounds/<name>.ogg and answers its entry name; empty
// when it could not be made.
std::string AddSound(TDemoProject& demo, const std::string& name, const synth::TPcm& pcm) {
  std::vector<uint8_t> bytes;
  std::string error;
  const std::filesystem::path file = demo.OutputDirectory() / "sounds" / (name + ".ogg");
  std::filesystem::create_directories(file.parent_path());
  if (!synth::EncodeVorbis(pcm, bytes, error) || !synth::WriteFile(file, bytes)) {
    std::fprintf(stderr, "demo_generator: cannot make %s: %s\n", file.c_str(), error.c_str());
    return {};
  }
  return demo.AddFile(file);
}

}  // namespace

void BuildSounds(TDemoProject& demo, TDemoContext& context) {
  // C, A minor, F, G as soft triads, half a second each, twice.
  const std::vector<std::vector<double>> study = {{261.6, 329.6, 392.0}, {220.0, 261.6, 329.6},
                                                  {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
  std::vector<std::vector<double>> twice = study;
  twice.insert(twice.end(), study.begin(), study.end());
  // The garden's theme: the same turn a fifth up, quicker.
  std::vector<std::vector<double>> garden;
  for (const auto& chord : twice) {
    garden.emplace_back();
    for (double f : chord) garden.back().push_back(f * 1.5);
  }
  const std::string studyMusic = AddSound(demo, "study_theme", Melody(twice, 0.5, 0.08));
  const std::string gardenMusic = AddSound(demo, "garden_theme", Melody(garden, 0.35, 0.07));
  for (const auto& [scene, music] : {std::pair{context.study, studyMusic}, std::pair{context.garden, gardenMusic}}) {
    TObjectHandle shown = scene;
    shown.SetPath(SceneBackgroundMusic, music, kWriteOnChange);
    shown.SetInt(SceneMusicVolume, 60, kWriteOnChange);
    shown.SetInt(SceneMusicBalance, 0, kWriteOnChange);
  }

  // A short crack of noise over a high tick.
  synth::TPcm click = synth::NoiseBurst(0.6, 0.08, 7, 12.0);
  synth::Append(click, synth::Tone(1800.0, 0.3, 0.04, 44100, 2, 5.0));
  context.lockClickSound = AddSound(demo, "lock_click", click);
}
