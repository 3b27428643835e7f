// The movie's video thread: takes the video track's packets, decodes them,
// converts each picture to RGB and queues it for display with its time.
// Pictures that the master clock has already passed are dropped before
// conversion, so a slow machine skips pictures instead of falling behind.
// A change of the picture size midway is taken as it comes: each picture
// carries its own size, within the budget of moviePictureBudget.h.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "mmedialib/movieCodec.h"
#include "mmedialib/movieRgbConverter.h"

struct AVStream;
class TMoviePacketQueue;
class TMoviePictureQueue;

class TMovieVideoDecoder {
 public:
  // Answers, for a picture's time, whether it is too late to be shown.
  using TLateCheck = std::function<bool(double pts)>;

  TMovieVideoDecoder(TCodecContextPtr codec, const AVStream& stream, double frameDuration,
                     TMoviePacketQueue& packets, TMoviePictureQueue& pictures, TLateCheck lateCheck,
                     std::string movieName);

  // The thread's body: returns at the end of the track, on abort, or when a
  // picture is too large, cannot be converted or finds no memory.
  void Run();
  // Every picture of the track was queued (or dropped).
  bool Finished() const { return finished_; }
  // A picture could not be queued; the movie cannot go on.
  bool Failed() const { return failed_; }
  int DroppedEarly() const { return droppedEarly_; }

 private:
  void Decode();
  // Decodes what the decoder has ready; false to stop the thread.
  bool ReceivePictures();
  bool QueuePicture();

  TCodecContextPtr codec_;
  double timeBase_;
  double frameDuration_;
  TMoviePacketQueue& packets_;
  TMoviePictureQueue& pictures_;
  TLateCheck lateCheck_;
  std::string movieName_;
  TFramePtr frame_;
  TMovieRgbConverter converter_;
  double nextPts_ = 0;
  bool reportedDecodeError_ = false;
  std::atomic<bool> finished_{false};
  std::atomic<bool> failed_{false};
  std::atomic<int> droppedEarly_{0};
};
