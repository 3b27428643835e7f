// The demo's intro movie and its music: a sunrise over the garden hedge with
// the title fading in, encoded by the movie writer the movie tests use, and
// a tune for each scene, synthesised and encoded as Ogg Vorbis.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "mmedialib/movieFixtures.h"
#include "lettering.h"
#include "synth/synthEncode.h"
#include "synth/synthSignal.h"

using namespace xmlname;

namespace {

constexpr int kIntroFps = 25;
constexpr int kIntroFrames = 4 * kIntroFps;

// The intro picture at time t (0..1): the sky brightens, the sun rises
// behind the hedge and the title fades in during the second half.
TCanvas IntroPicture(const TLettering& lettering, double t) {
  TCanvas picture(kGameWidth, kGameHeight);
  picture.VerticalGradient(0, 0, kGameWidth, kGameHeight, Mix({12, 16, 40}, {110, 170, 235}, t),
                           Mix({40, 30, 50}, {250, 210, 150}, t));
  picture.FillEllipse(kGameWidth / 2.0, 280 - 170 * t, 34, 34, Mix({230, 120, 60}, {255, 240, 170}, t));
  for (int x = 0; x < kGameWidth; x += 18) picture.FillEllipse(x + 9, 250, 16, 22, {20, 60, 28});
  picture.FillRect(0, 250, kGameWidth, kGameHeight - 250, {16, 48, 22});
  picture.FrameRect(290, 190, 60, 70, 5, {110, 90, 60});
  const double fade = std::clamp(2.0 * t - 1.0, 0.0, 1.0);
  const std::string title = "The Garden Key";
  lettering.Draw(picture, (kGameWidth - lettering.Measure(title)) / 2, 60, title,
                 {240, 230, 190, static_cast<uint8_t>(255 * fade)});
  return picture;
}

uint8_t Clamp(double value) { return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0)); }

// RGB into the planes of a 4:2:0 picture (studio range, as the decoder
// expects of MPEG-4).
void ToYuv(const TCanvas& picture, uint8_t* const planes[3], const int strides[3]) {
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const TColour c = picture.At(x, y);
      planes[0][y * strides[0] + x] = Clamp(16 + 0.257 * c.r + 0.504 * c.g + 0.098 * c.b);
      if (x % 2 || y % 2) continue;
      planes[1][y / 2 * strides[1] + x / 2] = Clamp(128 - 0.148 * c.r - 0.291 * c.g + 0.439 * c.b);
      planes[2][y / 2 * strides[2] + x / 2] = Clamp(128 + 0.439 * c.r - 0.368 * c.g - 0.071 * c.b);
    }
}

// A tune of notes (frequencies in Hz, 0 a rest), each a soft chord with its
// fifth, repeated; it loops without a click since every note fades in and out.
synth::TPcm Tune(const std::vector<double>& notes, double noteSeconds, int repeats) {
  synth::TPcm tune = synth::Silence(0);
  for (int i = 0; i < repeats; ++i)
    for (double note : notes)
      synth::Append(tune, note > 0 ? synth::Chord({note, note * 1.5, note / 2}, 0.08, noteSeconds, 44100, 2, 40)
                                   : synth::Silence(noteSeconds));
  return tune;
}

// Encodes the tune into OUTDIR/name and packs it; empty when that fails.
std::string AddTune(TDemoProject& demo, const std::string& name, const synth::TPcm& tune) {
  std::vector<uint8_t> bytes;
  std::string error;
  const std::filesystem::path file = demo.OutputDirectory() / name;
  if (!synth::EncodeVorbis(tune, bytes, error) || !synth::WriteFile(file, bytes)) {
    std::fprintf(stderr, "demo_generator: no music %s: %s\n", name.c_str(), error.c_str());
    return {};
  }
  return demo.AddFile(file);
}

}  // namespace

void BuildIntro(TDemoProject& demo, TDemoContext& context) {
  TMovieClip clip;
  clip.width = kGameWidth;
  clip.height = kGameHeight;
  clip.fps = kIntroFps;
  clip.frames = kIntroFrames;
  clip.picture = TMovieClip::kPainted;
  const TLettering& lettering = *context.titleLettering;
  clip.painter = [&lettering](int index, int, int, uint8_t* const planes[3], const int strides[3]) {
    ToYuv(IntroPicture(lettering, static_cast<double>(index) / (kIntroFrames - 1)), planes, strides);
  };
  const std::filesystem::path file = demo.OutputDirectory() / "intro.mkv";
  std::string error;
  if (!WriteMovieClip(file, clip, error)) {
    std::fprintf(stderr, "demo_generator: no intro movie: %s\n", error.c_str());
    return;
  }
  TObjectHandle game = demo.Game();
  game.SetPath(GameIntro, demo.AddFile(file), kWriteOnChange);
  game.SetBool(GameFullScreenIntro, true, kWriteOnChange);
}

void BuildMusic(TDemoProject& demo, TDemoContext& context) {
  // The study: slow and thoughtful, in A minor; the garden: brighter, in C.
  const std::string study = AddTune(demo, "study.ogg", Tune({220, 262, 330, 294, 262, 247, 220, 0}, 0.6, 2));
  const std::string garden = AddTune(demo, "garden.ogg", Tune({262, 330, 392, 440, 392, 330, 349, 294}, 0.4, 3));
  const std::pair<TObjectHandle, std::string> scenes[] = {{context.study, study}, {context.garden, garden}};
  for (const auto& [scene, music] : scenes) {
    if (music.empty()) continue;
    TObjectHandle handle = scene;
    handle.SetPath(SceneBackgroundMusic, music, kWriteOnChange);
    handle.SetInt(SceneMusicVolume, 70, kWriteOnChange);
  }
}
