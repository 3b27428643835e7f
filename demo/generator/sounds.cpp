// The demo's sound effects, made by our synthesiser: the click of the door's
// lock, encoded as Ogg Vorbis into OUTDIR/sounds and packed like the
// pictures. The scenes' music is media.cpp's.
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
  // A short crack of noise over a high tick.
  synth::TPcm click = synth::NoiseBurst(0.6, 0.08, 7, 12.0);
  synth::Append(click, synth::Tone(1800.0, 0.3, 0.04, 44100, 2, 5.0));
  context.lockClickSound = AddSound(demo, "lock_click", click);
}
