// The movie's subtitle thread: decodes the chosen subtitle track's packets
// and queues the text of each subtitle with its start and end time. Bitmap
// subtitles carry no text and are passed over.
#pragma once

#include "mmedialib/movieCodec.h"

struct AVStream;
class TMoviePacketQueue;
class TMovieSubtitleQueue;

class TMovieSubtitleDecoder {
 public:
  TMovieSubtitleDecoder(TCodecContextPtr codec, const AVStream& stream, TMoviePacketQueue& packets,
                        TMovieSubtitleQueue& subtitles);
  // The thread's body: returns at the end of the track or on abort.
  void Run();

 private:
  TCodecContextPtr codec_;
  double timeBase_;
  TMoviePacketQueue& packets_;
  TMovieSubtitleQueue& subtitles_;
};
