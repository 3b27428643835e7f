// Which tracks of a movie play: FFmpeg's best video track and the best audio
// track that goes with it, replaced by the last audio track in the game's
// audio language when one is tagged so; subtitles only when the game names a
// subtitle language, from the last text subtitle track tagged with it.
#pragma once

#include <string>

struct AVFormatContext;
struct AVStream;

struct TMovieStreamChoice {
  int video = -1;
  int audio = -1;
  int subtitle = -1;
};

TMovieStreamChoice ChooseMovieStreams(const AVFormatContext& format, const std::string& audioLanguage,
                                      const std::string& subtitleLanguage);

// Whether the stream's "language" tag names the wanted language.
bool StreamHasLanguage(const AVStream& stream, const std::string& wanted);
