// The measure of a movie's pictures against its sound, shared by the movie
// sound test and the A/V benchmark. A clip of numbered pictures, 25 a
// second, silent but for a beep from 1.0 s to 1.1 s, plays through TMovie on
// the wave writer. Each picture is stamped with the writer's clock when it
// is drawn, and the beep is found in the file: the sound of picture k then
// lies at the beep's place + (k / 25 - 1.0) s, and how far that is from the
// picture's stamp is the picture's offset. Both stand on the writer's time
// line, so neither the writer's start (inside the context's creation, which
// takes long on a busy machine) nor its lag moves one against the other;
// the median over the pictures leaves out the few a stalled thread drew
// late.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "mmedialib/movieFixtures.h"

struct TAvOffset {
  std::vector<double> offsetsMs;  // per picture drawn; positive: its sound came after it
  double beep = -1;               // file seconds of the beep's first loud sample; -1 when never heard
  std::string error;              // why nothing could be measured

  bool Measured() const { return error.empty() && beep >= 0 && !offsetsMs.empty(); }
  double MedianOffsetMs() const;
};

TMovieClip AvOffsetClip();

// Plays the clip written from AvOffsetClip() to its end. The renderer
// is replaced while it plays and the device closed afterwards.
TAvOffset MeasureAvOffset(const std::filesystem::path& clip);
