// Audio decoding and resampling of the movie pipeline.
#include "mmedialib/movieAudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "baselib/log.h"
#include "mmedialib/moviePacketQueue.h"

namespace {
// No decoded frame of any codec comes near this; a larger figure is broken.
constexpr int kMaxConvertedSamples = 1 << 20;
}  // namespace

TMovieAudioDecoder::TMovieAudioDecoder(TCodecContextPtr codec, const AVStream& stream, TMoviePacketQueue& packets,
                                       std::string movieName)
    : codec_(std::move(codec)),
      timeBase_(av_q2d(stream.time_base)),
      packets_(packets),
      movieName_(std::move(movieName)),
      frame_(MakeFrame()),
      packet_(MakePacket()) {
  // Mono stays mono; every other channel count, wider layouts included, is mixed down to stereo by
  // the resampler. So channels_ is 1 or 2, and a sample frame is 2 or 4 bytes.
  channels_ = codec_->ch_layout.nb_channels == 1 ? 1 : 2;
  // Without a frame or packet nothing can be decoded. Marking the end makes DecodeMore give up at
  // once and lets Finished turn true.
  if (!frame_ || !packet_) endOfStream_ = true;
}

TMovieAudioDecoder::~TMovieAudioDecoder() { swr_free(&resampler_); }

int TMovieAudioDecoder::Read(uint8_t* target, int size, double& firstPts) {
  const int frameBytes = channels_ * 2;
  // Only whole sample frames are copied: with stereo (4 bytes each), a request of 4098 bytes
  // becomes 4096.
  size -= size % frameBytes;
  firstPts = NAN;
  int written = 0;
  while (written < size) {
    // Once the buffer is spent, more is decoded. If none is ready now, the loop stops with what
    // was written, which may be 0.
    if (readIndex_ >= converted_.size() && !DecodeMore()) break;
    const size_t count = std::min(converted_.size() - readIndex_, static_cast<size_t>(size - written));
    // convertedPts_ is the time of converted_[0], so the offset in bytes is added as time. For
    // example, 8820 bytes into stereo at 88200 bytes per second adds 0.1 s.
    if (written == 0) firstPts = convertedPts_ + static_cast<double>(readIndex_) / BytesPerSecond();
    std::memcpy(target + written, converted_.data() + readIndex_, count);
    readIndex_ += count;
    written += static_cast<int>(count);
  }
  return written;
}

bool TMovieAudioDecoder::DecodeMore() {
  int failures = 0;
  // Frames the codec already holds are drained first, and only then is a packet fed. Frames that
  // convert to nothing are skipped.
  while (!endOfStream_) {
    const int received = avcodec_receive_frame(codec_.get(), frame_.get());
    if (received >= 0) {
      const bool converted = Convert(*frame_);
      av_frame_unref(frame_.get());
      if (converted) return true;
      continue;
    }
    // The codec is drained, but the resampler may still hold samples; Flush brings them out.
    if (received == AVERROR_EOF) {
      endOfStream_ = true;
      return Flush();
    }
    // EAGAIN just means the codec wants input. Other errors are counted, and after 100 in one call
    // the track is treated as ended.
    if (received != AVERROR(EAGAIN) && ++failures > 100) {
      endOfStream_ = true;
      return false;
    }
    // Take is told not to wait, so an empty queue hands control straight back to the audio thread.
    switch (packets_.Take(packet_.get(), false)) {
      case TMoviePacketQueue::TTake::kPacket:
        // Only the first undecodable packet is logged, so a broken track does not flood the log.
        if (avcodec_send_packet(codec_.get(), packet_.get()) < 0 && !reportedError_) {
          reportedError_ = true;
          LOG_WARN("An audio packet of '%s' could not be decoded", movieName_.c_str());
        }
        av_packet_unref(packet_.get());
        break;
      // A null packet puts the codec into draining, after which receive answers EOF.
      case TMoviePacketQueue::TTake::kEnd: avcodec_send_packet(codec_.get(), nullptr); break;
      case TMoviePacketQueue::TTake::kEmpty: return false;
      case TMoviePacketQueue::TTake::kAborted: endOfStream_ = true; return false;
    }
  }
  return false;
}

bool TMovieAudioDecoder::MakeResampler(const AVFrame& frame) {
  swr_free(&resampler_);
  AVChannelLayout source;
  // An unspecified or invalid layout is replaced by the default layout for its channel count, so
  // the resampler always gets a usable source layout.
  if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && av_channel_layout_check(&frame.ch_layout))
    av_channel_layout_copy(&source, &frame.ch_layout);
  else
    av_channel_layout_default(&source, frame.ch_layout.nb_channels);
  AVChannelLayout target;
  av_channel_layout_default(&target, channels_);
  const int made = swr_alloc_set_opts2(&resampler_, &target, AV_SAMPLE_FMT_S16, kSampleRate, &source,
                                       static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
  av_channel_layout_uninit(&source);
  av_channel_layout_uninit(&target);
  if (made < 0 || swr_init(resampler_) < 0) {
    const char* format = av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame.format));
    LOG_ERR("Cannot create sample rate converter for conversion of %d Hz %s %d channels to %d Hz %s %d channels!",
            frame.sample_rate, format ? format : "?", frame.ch_layout.nb_channels, kSampleRate,
            av_get_sample_fmt_name(AV_SAMPLE_FMT_S16), channels_);
    swr_free(&resampler_);
    return false;
  }
  // Convert keeps using this resampler until a frame differs in any of these.
  sourceRate_ = frame.sample_rate;
  sourceFormat_ = frame.format;
  sourceChannels_ = frame.ch_layout.nb_channels;
  // A mask exists only for native order; other orders record 0.
  sourceLayoutMask_ = frame.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame.ch_layout.u.mask : 0;
  return true;
}

bool TMovieAudioDecoder::Convert(const AVFrame& frame) {
  // Empty or malformed frames yield no sound and are skipped by DecodeMore.
  if (frame.nb_samples <= 0 || frame.sample_rate <= 0 || frame.ch_layout.nb_channels <= 0) return false;
  const uint64_t mask = frame.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame.ch_layout.u.mask : 0;
  if (!resampler_ || frame.sample_rate != sourceRate_ || frame.format != sourceFormat_ ||
      frame.ch_layout.nb_channels != sourceChannels_ || mask != sourceLayoutMask_) {
    if (!MakeResampler(frame)) return false;
  }
  // This is an upper bound on the output for this frame plus what is held back. The cap keeps the
  // resize sane.
  const int room = swr_get_out_samples(resampler_, frame.nb_samples);
  if (room <= 0 || room > kMaxConvertedSamples) return false;
  converted_.resize(static_cast<size_t>(room) * channels_ * 2);
  // What the resampler still holds comes out first, ahead of this frame.
  const int64_t heldBack = swr_get_delay(resampler_, kSampleRate);
  uint8_t* out = converted_.data();
  const int samples = swr_convert(resampler_, &out, room, const_cast<const uint8_t**>(frame.extended_data),
                                  frame.nb_samples);
  if (samples < 0) {
    LOG_ERR("swr_convert() failed");
    converted_.clear();
    return false;
  }
  converted_.resize(static_cast<size_t>(samples) * channels_ * 2);
  readIndex_ = 0;
  // A frame without a timestamp goes on from where the previous frame ended.
  const double pts = frame.best_effort_timestamp != AV_NOPTS_VALUE
                         ? static_cast<double>(frame.best_effort_timestamp) * timeBase_
                         : nextPts_;
  // For example, with pts 2.0 s and 441 samples held back at 22050 Hz, the buffer starts at 1.98
  // s.
  convertedPts_ = pts - static_cast<double>(heldBack) / kSampleRate;
  // The source rate is used here: 1024 samples at 44100 Hz move nextPts_ on by about 0.0232 s.
  nextPts_ = pts + static_cast<double>(frame.nb_samples) / frame.sample_rate;
  return !converted_.empty();
}

bool TMovieAudioDecoder::Flush() {
  if (!resampler_) return false;
  const int room = swr_get_out_samples(resampler_, 0);
  if (room <= 0 || room > kMaxConvertedSamples) return false;
  converted_.resize(static_cast<size_t>(room) * channels_ * 2);
  uint8_t* out = converted_.data();
  const int samples = swr_convert(resampler_, &out, room, nullptr, 0);
  converted_.resize(samples > 0 ? static_cast<size_t>(samples) * channels_ * 2 : 0);
  readIndex_ = 0;
  // The drained tail ends where the last frame ended, so its start is nextPts_ minus its length.
  convertedPts_ = nextPts_ - static_cast<double>(samples > 0 ? samples : 0) / kSampleRate;
  return !converted_.empty();
}
