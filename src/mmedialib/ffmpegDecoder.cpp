// FFmpeg decoding of sound files from memory. The demuxer reads through our
// callbacks over the file's bytes and may open nothing else: a playlist or
// reference format cannot make it reach for other files or the network.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "baselib/log.h"
#include "mmedialib/ffmpegDecoder.h"
#include "mmedialib/sampleRates.h"

namespace soundengine {

namespace {

// The demuxer's read block; FFmpeg may replace it, so it is FFmpeg's memory.
constexpr int kIoBufferSize = 32 * 1024;

// At the end of the bytes the demuxer is given AVERROR_EOF rather than 0, and a non-positive
// request reads nothing.
int ReadPacket(void* opaque, uint8_t* out, int size) {
  auto* cursor = static_cast<TMemoryCursor*>(opaque);
  if (size <= 0) return 0;
  const size_t got = cursor->Read(out, static_cast<size_t>(size));
  return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

// AVSEEK_SIZE only asks for the total size; AVSEEK_FORCE is masked off so whence is a plain
// SEEK_SET, SEEK_CUR or SEEK_END that the cursor accepts; a target outside the data gives EINVAL
// and leaves the position as it was.
int64_t SeekPacket(void* opaque, int64_t offset, int whence) {
  auto* cursor = static_cast<TMemoryCursor*>(opaque);
  if (whence & AVSEEK_SIZE) return static_cast<int64_t>(cursor->size);
  if (!cursor->Seek(offset, whence & ~AVSEEK_FORCE)) return AVERROR(EINVAL);
  return static_cast<int64_t>(cursor->position);
}

// Installed as the format context's io_open, so any request by the demuxer to open a further
// resource fails with EPERM.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

const char* SampleFormatName(int format) {
  const char* name = av_get_sample_fmt_name(static_cast<AVSampleFormat>(format));
  return name ? name : "?";
}

}  // namespace

// The cursor keeps a pointer to the caller's bytes and starts at offset 0, so those bytes must
// outlive the decoder.
TFFmpegDecoder::TFFmpegDecoder(const uint8_t* data, size_t size, std::string name)
    : cursor_{data, size, 0}, name_(std::move(name)) {}

TFFmpegDecoder::~TFFmpegDecoder() { CloseInput(); }

// The constructor is private, so every decoder handed out has opened its input; after a failed
// OpenInput the destructor frees whatever was allocated through CloseInput.
std::unique_ptr<TSoundDecoder> TFFmpegDecoder::Open(const uint8_t* data, size_t size, const std::string& name) {
  std::unique_ptr<TFFmpegDecoder> decoder(new TFFmpegDecoder(data, size, name));
  if (!decoder->OpenInput()) return nullptr;
  return decoder;
}

bool TFFmpegDecoder::OpenInput() {
  // The block comes from av_malloc because FFmpeg may replace it; it is freed here only if the I/O
  // context could not be made, and afterwards CloseInput frees io_->buffer.
  auto* ioBuffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  io_ = ioBuffer ? avio_alloc_context(ioBuffer, kIoBufferSize, 0, &cursor_, ReadPacket, nullptr, SeekPacket)
                 : nullptr;
  if (!io_) {
    av_free(ioBuffer);
    LOG_ERR("couldn't alloc avioContext. File: %s", name_.c_str());
    return false;
  }
  format_ = avformat_alloc_context();
  if (!format_) {
    LOG_ERR("avformat_open_input failed. File: %s", name_.c_str());
    return false;
  }
  format_->pb = io_;
  // With the custom-I/O flag, closing the format context leaves pb open; CloseInput frees io_
  // itself afterwards.
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  format_->io_open = RefuseNestedOpen;
  // avformat_open_input frees the context when it fails.
  if (avformat_open_input(&format_, "", nullptr, nullptr) < 0) {
    LOG_ERR("avformat_open_input failed. File: %s", name_.c_str());
    return false;
  }
  if (avformat_find_stream_info(format_, nullptr) < 0)
    LOG_WARN("No stream information, decoding anyway. File: %s", name_.c_str());

  const AVCodec* codec = nullptr;
  // AVERROR_DECODER_NOT_FOUND means an audio stream exists but no decoder for it, which is logged
  // apart from having no audio stream at all.
  streamIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (streamIndex_ < 0 || !codec) {
    if (streamIndex_ == AVERROR_DECODER_NOT_FOUND)
      LOG_ERR("Codec not found. File: %s", name_.c_str());
    else
      LOG_ERR("No audio stream found. File: %s", name_.c_str());
    return false;
  }
  const AVStream* stream = format_->streams[streamIndex_];
  codec_ = avcodec_alloc_context3(codec);
  if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0) {
    LOG_ERR("Could not open codec . File: %s", name_.c_str());
    return false;
  }
  // Frame timestamps then come in the stream's time base, which is the base
  // DropSamplesBeforeSeekTarget converts them from.
  codec_->pkt_timebase = stream->time_base;
  if (avcodec_open2(codec_, codec, nullptr) < 0) {
    LOG_ERR("Could not open codec . File: %s", name_.c_str());
    return false;
  }
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (!packet_ || !frame_) {
    LOG_ERR("Could not allocate audio frame");
    return false;
  }
  // Mono stays mono so that the balance can place it; everything else is
  // heard as stereo.
  channels_ = stream->codecpar->ch_layout.nb_channels == 1 ? 1 : 2;
  // OpenAL resamples every source to the device's rate as it mixes, so the
  // stream keeps its own rate; a second resampling here would cost time
  // and lose the highs.
  sampleRate_ = IsPlayableSampleRate(stream->codecpar->sample_rate) ? stream->codecpar->sample_rate : kFallbackRate;
  // The target layout for the resampler and the layout a frame must already have to be copied
  // without conversion; a 6-channel stream gets the stereo default and is downmixed.
  av_channel_layout_default(&outputLayout_, channels_);
  return true;
}

// An unknown start time counts as 0, so millisecond positions are measured from the first sample
// either way.
int64_t TFFmpegDecoder::StreamStart() const {
  const int64_t start = format_->streams[streamIndex_]->start_time;
  return start == AV_NOPTS_VALUE ? 0 : start;
}

// outputFrame_ is left alone; Rewind and Seek set it themselves.
void TFFmpegDecoder::ResetDecoding() {
  if (codec_) avcodec_flush_buffers(codec_);
  swr_free(&resampler_);
  resamplerDrained_ = false;
  blockBytes_ = consumed_ = 0;
  inputEnded_ = false;
  stopped_ = false;
  seekTargetMs_ = -1;
}

// The format context is closed before the I/O context it reads through; the buffer is freed
// through io_->buffer because FFmpeg may have replaced the one OpenInput allocated. Each free call
// takes the pointer's address and nulls it, so OpenInput can run again afterwards.
void TFFmpegDecoder::CloseInput() {
  swr_free(&resampler_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
  if (io_) av_freep(&io_->buffer);
  avio_context_free(&io_);
  av_channel_layout_uninit(&outputLayout_);
  av_channel_layout_uninit(&resamplerLayout_);
}

// A reopened file with another channel count would change the frame size callers read in, so that
// counts as failure.
bool TFFmpegDecoder::ToStart() {
  if (av_seek_frame(format_, streamIndex_, StreamStart(), AVSEEK_FLAG_BACKWARD) >= 0) return true;
  // A format the demuxer cannot seek in starts over from its first byte.
  const int channels = channels_;
  CloseInput();
  // CloseInput leaves the cursor alone, so it is put back to the first byte here.
  cursor_.position = 0;
  if (OpenInput() && channels_ == channels) return true;
  LOG_ERR("Cannot return to the start of '%s'", name_.c_str());
  return false;
}

bool TFFmpegDecoder::Rewind() {
  if (!format_) return false;
  ResetDecoding();
  outputFrame_ = 0;
  if (ToStart()) return true;
  // ResetDecoding cleared stopped_; setting it again makes later Reads return 0 at once.
  stopped_ = true;
  return false;
}

bool TFFmpegDecoder::Seek(int64_t ms) {
  // Zero or negative positions are the start.
  if (ms <= 0 || !format_) return Rewind();
  ResetDecoding();
  const AVRational timeBase = format_->streams[streamIndex_]->time_base;
  // E.g. 1500 ms in a 1/44100 time base adds 66150 ticks to the stream start.
  const int64_t target = StreamStart() + av_rescale_q(ms, AVRational{1, 1000}, timeBase);
  // Where the demuxer cannot seek, decoding from the start finds the place.
  if (av_seek_frame(format_, streamIndex_, target, AVSEEK_FLAG_BACKWARD) < 0 && !ToStart()) {
    stopped_ = true;
    return false;
  }
  seekTargetMs_ = ms;
  // 1500 ms at 44100 Hz gives frame 66150, so GetPositionMs reports 1500 before anything is
  // decoded.
  outputFrame_ = av_rescale(ms, sampleRate_, 1000);
  return true;
}

int64_t TFFmpegDecoder::GetPositionMs() const { return av_rescale(outputFrame_, 1000, sampleRate_); }

// The stream's own duration comes first; the container's is in AV_TIME_BASE units; -1 when neither
// is known.
int64_t TFFmpegDecoder::GetLengthMs() const {
  if (!format_) return -1;
  const AVStream* stream = format_->streams[streamIndex_];
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
  if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
    return av_rescale(format_->duration, 1000, AV_TIME_BASE);
  return -1;
}

int TFFmpegDecoder::Read(uint8_t* out, int bytes) {
  if (!format_) return 0;
  const int frameBytes = GetFrameBytes();
  // Rounded down to whole frames: with stereo 16-bit samples a frame is 4 bytes, so 1023 becomes
  // 1020, and a request below one frame returns 0.
  bytes -= bytes % frameBytes;
  int filled = 0;
  while (filled < bytes) {
    // A block may be spread over several Read calls; its rest is handed out before anything new is
    // decoded.
    if (consumed_ < blockBytes_) {
      const size_t count = std::min(blockBytes_ - consumed_, static_cast<size_t>(bytes - filled));
      std::memcpy(out + filled, block_.data() + consumed_, count);
      consumed_ += count;
      filled += static_cast<int>(count);
      continue;
    }
    if (!DecodeNextBlock()) break;
  }
  // The position moves by the frames actually handed out, which at the end of the data may be
  // fewer than asked.
  outputFrame_ += filled / frameBytes;
  return filled;
}

bool TFFmpegDecoder::DecodeNextBlock() {
  blockBytes_ = consumed_ = 0;
  int errorsInARow = 0;
  auto failed = [&](const char* what, int error) {
    // Only the first error of a run is logged; kMaxDecodeErrorsInARow in a row stop decoding for
    // good.
    if (errorsInARow == 0) LOG_ERR("%s. File: %s (%s)", what, name_.c_str(), ErrorText(error).c_str());
    if (++errorsInARow >= kMaxDecodeErrorsInARow) stopped_ = true;
  };
  while (!stopped_) {
    // Frames are taken while the decoder has them; EAGAIN means it wants another packet, read
    // further down.
    int result = avcodec_receive_frame(codec_, frame_);
    if (result == 0) {
      const bool converted = ConvertFrame(*frame_);
      if (converted) DropSamplesBeforeSeekTarget(*frame_);
      av_frame_unref(frame_);
      if (!converted) {
        if (++errorsInARow >= kMaxDecodeErrorsInARow) stopped_ = true;
        continue;
      }
      errorsInARow = 0;
      // A frame wholly before the seek target leaves nothing unconsumed, so decoding goes on.
      if (consumed_ < blockBytes_) return true;
      continue;
    }
    // EOF, or EAGAIN once the flush packet was sent, means the decoder has nothing left; the
    // resampler's held-back samples come last.
    if (result == AVERROR_EOF || (result == AVERROR(EAGAIN) && inputEnded_)) return DrainResampler();
    if (result != AVERROR(EAGAIN)) {
      // The decoder has given up on a packet; the next one may decode.
      failed("Error while decoding", result);
      continue;
    }
    result = av_read_frame(format_, packet_);
    if (result < 0) {
      // The end of the data, or data the demuxer cannot read past.
      avcodec_send_packet(codec_, nullptr);
      inputEnded_ = true;
      continue;
    }
    // Packets of other streams are discarded.
    if (packet_->stream_index != streamIndex_) {
      av_packet_unref(packet_);
      continue;
    }
    result = avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
    // A rejected packet counts toward the stop limit like a decoding error.
    if (result < 0 && result != AVERROR(EAGAIN)) failed("Error while decoding", result);
  }
  return false;
}

// The block only grows, so it stays at the size of the largest frame so far.
void TFFmpegDecoder::GrowBlock(size_t bytes) {
  if (block_.size() < bytes) block_.resize(bytes);
}

// Rebuilt whenever the frame's rate, format or layout differ from those it was made for; the new
// one holds no samples, so it has not been drained.
bool TFFmpegDecoder::MakeResampler(const AVFrame& frame, AVChannelLayout& layout) {
  swr_free(&resampler_);
  resamplerDrained_ = false;
  const int result = swr_alloc_set_opts2(&resampler_, &outputLayout_, AV_SAMPLE_FMT_S16, sampleRate_, &layout,
                                         static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
  if (result < 0 || swr_init(resampler_) < 0) {
    LOG_ERR("Cannot create sample rate converter for conversion of %d Hz %s %d channels to %d Hz %s %d channels!",
            frame.sample_rate, SampleFormatName(frame.format), layout.nb_channels, sampleRate_,
            SampleFormatName(AV_SAMPLE_FMT_S16), channels_);
    swr_free(&resampler_);
    return false;
  }
  resamplerRate_ = frame.sample_rate;
  resamplerFormat_ = frame.format;
  av_channel_layout_uninit(&resamplerLayout_);
  av_channel_layout_copy(&resamplerLayout_, &layout);
  return true;
}

bool TFFmpegDecoder::ConvertFrame(const AVFrame& frame) {
  const int frameBytes = GetFrameBytes();
  // A rejected frame counts as an error in DecodeNextBlock.
  if (frame.nb_samples <= 0 || !IsPlayableSampleRate(frame.sample_rate) ||
      av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame.format)) <= 0 || frame.ch_layout.nb_channels <= 0)
    return false;
  // A frame whose layout does not describe its channels gets the usual
  // layout for their number.
  AVChannelLayout layout{};
  if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&frame.ch_layout) == 0)
    av_channel_layout_default(&layout, frame.ch_layout.nb_channels);
  else
    av_channel_layout_copy(&layout, &frame.ch_layout);

  bool converted = false;
  // The direct copy is taken only while no resampler exists, so samples a resampler still holds
  // are not overtaken by later frames.
  if (!resampler_ && frame.format == AV_SAMPLE_FMT_S16 && frame.sample_rate == sampleRate_ &&
      av_channel_layout_compare(&layout, &outputLayout_) == 0) {
    // Already what OpenAL is given: no conversion.
    blockBytes_ = static_cast<size_t>(frame.nb_samples) * frameBytes;
    GrowBlock(blockBytes_);
    // Interleaved S16 keeps every channel in data[0], frameBytes per frame.
    std::memcpy(block_.data(), frame.data[0], blockBytes_);
    converted = true;
  } else {
    // The existing resampler is kept when the input parameters match those it was made for.
    const bool sameInput = resampler_ && frame.sample_rate == resamplerRate_ && frame.format == resamplerFormat_ &&
                           av_channel_layout_compare(&layout, &resamplerLayout_) == 0;
    if (sameInput || MakeResampler(frame, layout)) {
      // Room for every sample the resampler can give now, so none waits
      // behind a full buffer.
      int room = swr_get_out_samples(resampler_, frame.nb_samples);
      if (room > 0) {
        GrowBlock(static_cast<size_t>(room) * frameBytes);
        uint8_t* out = block_.data();
        int got = swr_convert(resampler_, &out, room, const_cast<const uint8_t**>(frame.extended_data),
                              frame.nb_samples);
        int total = got;
        // Should the estimate ever be short, fetch what is left behind.
        while (got == room) {
          GrowBlock(static_cast<size_t>(total + room) * frameBytes);
          out = block_.data() + static_cast<size_t>(total) * frameBytes;
          // With no input samples, swr_convert only hands out what it still holds; the loop ends
          // once a call returns less than room.
          got = swr_convert(resampler_, &out, room, const_cast<const uint8_t**>(frame.extended_data), 0);
          if (got > 0) total += got;
        }
        if (got < 0) {
          LOG_ERR("swr_convert() failed");
        } else {
          blockBytes_ = static_cast<size_t>(total) * frameBytes;
          converted = true;
        }
      }
    }
  }
  av_channel_layout_uninit(&layout);
  // The new block starts unconsumed; DropSamplesBeforeSeekTarget may move consumed_ afterwards.
  consumed_ = 0;
  return converted;
}

bool TFFmpegDecoder::DrainResampler() {
  blockBytes_ = consumed_ = 0;
  // Each resampler is drained only once; without one nothing is held back.
  if (!resampler_ || resamplerDrained_) return false;
  resamplerDrained_ = true;
  const int room = swr_get_out_samples(resampler_, 0);
  if (room <= 0) return false;
  GrowBlock(static_cast<size_t>(room) * GetFrameBytes());
  uint8_t* out = block_.data();
  const int got = swr_convert(resampler_, &out, room, nullptr, 0);
  if (got <= 0) return false;
  blockBytes_ = static_cast<size_t>(got) * GetFrameBytes();
  return true;
}

// E.g. target 1500 ms, frame at 1400 ms, 44100 Hz: 100 ms is 4410 frames, 17640 stereo bytes
// skipped. A frame after the target drops nothing and moves outputFrame_ to the frame's time.
void TFFmpegDecoder::DropSamplesBeforeSeekTarget(const AVFrame& frame) {
  if (seekTargetMs_ < 0) return;
  const int64_t timestamp = frame.best_effort_timestamp;
  if (timestamp == AV_NOPTS_VALUE) {
    seekTargetMs_ = -1;  // nothing to measure by: play from the seek point
    return;
  }
  const AVRational timeBase = format_->streams[streamIndex_]->time_base;
  const int64_t frameMs = av_rescale_q(timestamp - StreamStart(), timeBase, AVRational{1, 1000});
  const int64_t dropFrames = av_rescale(seekTargetMs_ - frameMs, sampleRate_, 1000);
  const size_t dropBytes = dropFrames > 0 ? static_cast<size_t>(dropFrames) * GetFrameBytes() : 0;
  if (dropBytes >= blockBytes_) {
    consumed_ = blockBytes_;  // wholly before the target: keep decoding
    return;
  }
  consumed_ = dropBytes;
  if (frameMs > seekTargetMs_) outputFrame_ = av_rescale(frameMs, sampleRate_, 1000);
  seekTargetMs_ = -1;
}

}  // namespace soundengine
