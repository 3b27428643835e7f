// Every sound format that is not Ogg Opus or Ogg Vorbis, through FFmpeg:
// the demuxer reads the file from memory through our own I/O callbacks, the
// best audio stream is decoded with the send/receive calls, and the frames
// are converted to signed 16-bit at the stream's own rate, mono for mono
// sounds and stereo (a downmix for more channels) for the rest.
#pragma once

#include <libavutil/channel_layout.h>

#include <memory>
#include <string>
#include <vector>

#include "mmedialib/memoryCursor.h"
#include "mmedialib/soundDecoder.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;

namespace soundengine {

class TFFmpegDecoder : public TSoundDecoder {
 public:
  // The output rate of a stream that names no usable rate of its own; its
  // frames are resampled to it.
  static constexpr int kFallbackRate = 22050;

  // Null (logged) when no audio stream opens.
  static std::unique_ptr<TSoundDecoder> Open(const uint8_t* data, size_t size, const std::string& name);
  ~TFFmpegDecoder() override;
  TFFmpegDecoder(const TFFmpegDecoder&) = delete;
  TFFmpegDecoder& operator=(const TFFmpegDecoder&) = delete;

  int Read(uint8_t* out, int bytes) override;
  bool Rewind() override;
  // Seeks the demuxer and drops the decoded samples before ms, so the next
  // sample is the one at ms (or the first after a seek point beyond it).
  bool Seek(int64_t ms) override;
  int64_t GetPositionMs() const override;
  int64_t GetLengthMs() const override;

 private:
  TFFmpegDecoder(const uint8_t* data, size_t size, std::string name);
  bool OpenInput();
  void CloseInput();
  // Forgets every decoded sample and the decoder's and resampler's state.
  void ResetDecoding();
  // Puts the demuxer at the first packet, opening the data anew where it
  // cannot seek; false (logged) when that fails.
  bool ToStart();
  void GrowBlock(size_t bytes);
  // Makes the next block of converted samples; false at the end of the data
  // or once decoding stopped.
  bool DecodeNextBlock();
  bool ConvertFrame(const AVFrame& frame);
  bool MakeResampler(const AVFrame& frame, AVChannelLayout& layout);
  // The resampler's last samples, once the decoder has given its last frame.
  bool DrainResampler();
  // Drops the part of the block before the position a seek asked for.
  void DropSamplesBeforeSeekTarget(const AVFrame& frame);
  int64_t StreamStart() const;

  TMemoryCursor cursor_;
  std::string name_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwrContext* resampler_ = nullptr;
  int streamIndex_ = -1;
  AVChannelLayout outputLayout_{};

  // The frame parameters the resampler was made for.
  int resamplerRate_ = 0;
  int resamplerFormat_ = -1;
  AVChannelLayout resamplerLayout_{};
  bool resamplerDrained_ = false;

  // The converted samples of the last frame and how many were handed out.
  std::vector<uint8_t> block_;
  size_t blockBytes_ = 0;
  size_t consumed_ = 0;

  bool inputEnded_ = false;
  bool stopped_ = false;
  // ms before which decoded samples are dropped after a seek; -1 for none.
  int64_t seekTargetMs_ = -1;
  // Output frames from the start of the sound to the next one handed out.
  int64_t outputFrame_ = 0;
};

}  // namespace soundengine
