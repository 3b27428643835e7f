// A movie's pictures against its sound, measured.
#include "mmedialib/movieAvOffset.h"

#include <algorithm>

#include "graphicslib/graphics_instance.h"
#include "mmedialib/movie.h"
#include "mmedialib/movieRecorder.h"
#include "mmedialib/movieWaveOutput.h"

namespace {

// A tone sample counts as sound above this (the tones peak at 16383).
constexpr int kLoud = 4000;
// Where the beep starts in the movie, and how long each picture stands.
constexpr double kBeepAt = 1.0;
constexpr double kPictureSeconds = 0.04;
// The clip lasts two seconds; a movie that has not ended after this many
// passes (each at most a tenth of a second) hangs.
constexpr int kMostPasses = 1000;

}  // namespace

double TAvOffset::MedianOffsetMs() const {
  std::vector<double> sorted = offsetsMs;
  std::sort(sorted.begin(), sorted.end());
  return sorted.empty() ? 0 : sorted[sorted.size() / 2];
}

TMovieClip AvOffsetClip() {
  TMovieClip clip;
  clip.picture = TMovieClip::kFrameCounter;
  clip.audio.push_back({"", 1000, kBeepAt, kBeepAt + 0.1, 2.0});
  return clip;
}

TAvOffset MeasureAvOffset(const std::filesystem::path& clip) {
  TAvOffset result;
  TMovieWaveOutput wave;
  if (!wave.Open()) {
    result.error = "OpenAL plays through another output in this process";
    return result;
  }
  TMovieRecorder recorder;
  TGraphicsInterface* previous = GetGraphics();
  SetGraphics(&recorder);
  TMovie movie;
  TMovieRequest request;
  request.file = clip.string();
  if (!movie.PlayCutScene(request)) result.error = "the clip did not play";
  int passes = 0;
  while (movie.Update() && ++passes < kMostPasses) {
  }
  if (passes == kMostPasses) result.error = "the clip did not end";
  movie.Stop();
  SetGraphics(previous);
  if (!wave.Finish()) result.error = "the recording could not be read";
  if (!result.error.empty()) return result;
  const long beep = wave.FirstLoud(0, kLoud);
  if (beep < 0) return result;
  result.beep = wave.TimeOf(static_cast<size_t>(beep));
  for (const TShownPicture& shown : recorder.shown) {
    if (shown.frame < 0) continue;
    const double soundAt = result.beep + shown.frame * kPictureSeconds - kBeepAt;
    result.offsetsMs.push_back((soundAt - shown.heard) * 1000.0);
  }
  return result;
}
