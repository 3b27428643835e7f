// Decoding of the movie's audio track into the form the movie's OpenAL
// source plays: signed 16-bit samples at 22050 Hz, mono for mono tracks and
// stereo for everything else (wider layouts are mixed down). Each piece of
// sound read comes with the movie time of its first sample, from which the
// audio output keeps the audio clock. Runs on the audio thread and never
// waits for packets: when none is queued it answers with what it has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mmedialib/movieCodec.h"

struct AVStream;
struct SwrContext;
class TMoviePacketQueue;

class TMovieAudioDecoder {
 public:
  static constexpr int kSampleRate = 22050;

  TMovieAudioDecoder(TCodecContextPtr codec, const AVStream& stream, TMoviePacketQueue& packets,
                     std::string movieName);
  ~TMovieAudioDecoder();
  TMovieAudioDecoder(const TMovieAudioDecoder&) = delete;
  TMovieAudioDecoder& operator=(const TMovieAudioDecoder&) = delete;

  int Channels() const { return channels_; }
  int BytesPerSecond() const { return kSampleRate * channels_ * 2; }
  // Copies up to size bytes (whole samples) of converted sound; firstPts is
  // the movie time of the first byte, NaN when unknown. 0 when nothing is
  // ready now.
  int Read(uint8_t* target, int size, double& firstPts);
  // The whole track was decoded and read.
  bool Finished() const { return endOfStream_ && readIndex_ >= converted_.size(); }

 private:
  // Decodes until converted sound is ready; false when none can be had now.
  bool DecodeMore();
  bool Convert(const struct AVFrame& frame);
  bool Flush();
  bool MakeResampler(const struct AVFrame& frame);

  TCodecContextPtr codec_;
  double timeBase_;
  TMoviePacketQueue& packets_;
  std::string movieName_;
  TFramePtr frame_;
  TPacketPtr packet_;
  SwrContext* resampler_ = nullptr;
  // What the resampler was made for.
  int sourceRate_ = 0;
  int sourceFormat_ = -1;
  int sourceChannels_ = 0;
  uint64_t sourceLayoutMask_ = 0;
  int channels_ = 2;
  std::vector<uint8_t> converted_;
  size_t readIndex_ = 0;
  double convertedPts_ = 0;
  double nextPts_ = 0;
  bool endOfStream_ = false;
  bool reportedError_ = false;
};
