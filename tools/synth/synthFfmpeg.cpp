// MP3, FLAC, AAC and Ogg Opus through FFmpeg: an encoder of the format, fed
// frames of the encoder's size, and a muxer writing into memory through
// write and seek callbacks (several muxers go back to fill in headers).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

#include "synth/synthEncode.h"

namespace synth {

namespace {

// encoder is the name for avcodec_find_encoder_by_name and muxer the name for
// avformat_alloc_output_context2. bitRatePerChannel is multiplied by the channel count, and 0
// leaves the encoder's own rate.
struct TFormatChoice {
  const char* encoder;
  const char* muxer;
  int bitRatePerChannel;
};

TFormatChoice ChoiceOf(TFileFormat format) {
  switch (format) {
    // For example, stereo MP3 gets 192000 bit/s.
    case TFileFormat::kMp3: return {"libmp3lame", "mp3", 96000};
    case TFileFormat::kFlac: return {"flac", "flac", 0};
    case TFileFormat::kAacAdts: return {"aac", "adts", 96000};
    case TFileFormat::kM4a: return {"aac", "ipod", 96000};
    case TFileFormat::kOggOpus: return {"libopus", "ogg", 64000};
    // WAV and Vorbis never reach FFmpeg; a null encoder is reported as "no FFmpeg encoder for …".
    default: return {nullptr, nullptr, 0};
  }
}

// A file growing in memory that the muxer may seek back into.
struct TMemoryOutput {
  // Points at the caller's out vector. position is the write point, which SeekOutput may move
  // back.
  std::vector<uint8_t>* bytes;
  size_t position = 0;
};

// Writes at the current position, not at the end, and grows the vector only when the write reaches
// past it. A muxer that seeks back to finish a header therefore overwrites bytes in place.
int WritePacket(void* opaque, uint8_t* data, int size) {
  auto* output = static_cast<TMemoryOutput*>(opaque);
  const size_t end = output->position + static_cast<size_t>(size);
  if (output->bytes->size() < end) output->bytes->resize(end);
  std::memcpy(output->bytes->data() + output->position, data, static_cast<size_t>(size));
  output->position = end;
  return size;
}

// AVSEEK_SIZE asks only for the current size, and AVSEEK_FORCE is masked off. A target past the
// end is accepted; the next WritePacket's resize fills the gap with zeros.
int64_t SeekOutput(void* opaque, int64_t offset, int whence) {
  auto* output = static_cast<TMemoryOutput*>(opaque);
  const int64_t size = static_cast<int64_t>(output->bytes->size());
  if (whence & AVSEEK_SIZE) return size;
  int64_t target = offset;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: target += static_cast<int64_t>(output->position); break;
    case SEEK_END: target += size; break;
    default: return AVERROR(EINVAL);
  }
  if (target < 0) return AVERROR(EINVAL);
  output->position = static_cast<size_t>(target);
  return target;
}

// The result reads as "what: " followed by FFmpeg's text for the code.
std::string ErrorText(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

// The encoder's own layout for the channel count (5.1 and the like differ
// between encoders), else the usual one.
void ChooseLayout(const AVCodec* codec, int channels, AVChannelLayout& layout) {
  // The encoder's layout list ends with an entry of zero channels. A null list means no
  // preference, so the default layout is used.
  if (codec->ch_layouts) {
    for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l) {
      if (l->nb_channels == channels) {
        av_channel_layout_copy(&layout, l);
        return;
      }
    }
  }
  av_channel_layout_default(&layout, channels);
}

AVSampleFormat ChooseSampleFormat(const AVCodec* codec) {
  static const AVSampleFormat kLiked[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16P,
                                          AV_SAMPLE_FMT_S16};
  // An encoder that lists no sample formats gets planar float.
  if (!codec->sample_fmts) return AV_SAMPLE_FMT_FLTP;
  // This preference order, not the encoder's, decides: float before 16-bit, planar before
  // interleaved. The encoder's first format is used only if it offers none of the four.
  for (AVSampleFormat liked : kLiked)
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
      if (*f == liked) return liked;
  return codec->sample_fmts[0];
}

// Writes frames [start, start + count) of pcm into the frame's planes.
void FillFrame(const TPcm& pcm, int64_t start, int count, AVFrame& frame) {
  // Planar formats put channel c in plane c at index i; interleaved ones put everything in plane 0
  // at i × channels + c. For stereo interleaved, the right channel of frame 3 goes to index 7.
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const bool planar = av_sample_fmt_is_planar(format);
  const bool isFloat = format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_FLTP;
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < pcm.channels; ++c) {
      const float value = std::clamp(pcm.samples[static_cast<size_t>((start + i) * pcm.channels + c)], -1.0f, 1.0f);
      const int plane = planar ? c : 0;
      const int index = planar ? i : i * pcm.channels + c;
      // Float is copied after clamping; 16-bit values are scaled by 32767 and truncated toward
      // zero.
      if (isFloat)
        reinterpret_cast<float*>(frame.data[plane])[index] = value;
      else
        reinterpret_cast<int16_t*>(frame.data[plane])[index] = static_cast<int16_t>(value * 32767.0f);
    }
  }
}

// Holds every FFmpeg object of one encoding. The destructor frees them on each return path of
// EncodeWithFfmpeg, including the early failures.
struct TFfmpegEncoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVIOContext* io = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  AVStream* stream = nullptr;
  TMemoryOutput output{};

  ~TFfmpegEncoder() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    // pb is the custom I/O context owned here. It is detached so freeing the format context leaves
    // it alone. The I/O buffer is then freed through io->buffer, the one the context holds at the
    // end.
    if (format) format->pb = nullptr;
    avformat_free_context(format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }

  // Passes every packet the encoder has ready to the muxer.
  int Drain() {
    int result = 0;
    // Receives until EAGAIN (the encoder wants more input) or AVERROR_EOF (after the final flush).
    // Both are normal ends and turn into 0.
    while ((result = avcodec_receive_packet(codec, packet)) == 0) {
      // Timestamps in the codec time base (1/sampleRate) are converted to the stream's, which
      // avformat_write_header may have changed.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      result = av_interleaved_write_frame(format, packet);
      if (result < 0) return result;
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
  }
};

}  // namespace

bool EncodeWithFfmpeg(const TPcm& pcm, TFileFormat format, std::vector<uint8_t>& out, std::string& error) {
  const TFormatChoice choice = ChoiceOf(format);
  // An unknown format, or an FFmpeg build without the named encoder, ends here.
  const AVCodec* codec = choice.encoder ? avcodec_find_encoder_by_name(choice.encoder) : nullptr;
  if (!codec) {
    error = std::string("no FFmpeg encoder for ") + FormatName(format);
    return false;
  }
  TFfmpegEncoder encoder;
  encoder.output.bytes = &out;
  // The file name only tells the muxer which flavour to write.
  const std::string fileName = std::string("synth.") + FormatName(format);
  int result = avformat_alloc_output_context2(&encoder.format, nullptr, choice.muxer, fileName.c_str());
  if (result < 0) {
    error = ErrorText("no muxer", result);
    return false;
  }
  encoder.codec = avcodec_alloc_context3(codec);
  encoder.stream = avformat_new_stream(encoder.format, nullptr);
  encoder.frame = av_frame_alloc();
  encoder.packet = av_packet_alloc();
  if (!encoder.codec || !encoder.stream || !encoder.frame || !encoder.packet) {
    error = "out of memory";
    return false;
  }
  AVCodecContext& context = *encoder.codec;
  // Layout, rate, sample format and time base must be set before avcodec_open2 fixes them.
  ChooseLayout(codec, pcm.channels, context.ch_layout);
  context.sample_rate = pcm.sampleRate;
  context.sample_fmt = ChooseSampleFormat(codec);
  // With a time base of 1/sampleRate, pts counts frames: a frame starting at frame 2048 gets pts
  // 2048.
  context.time_base = AVRational{1, pcm.sampleRate};
  if (choice.bitRatePerChannel) context.bit_rate = static_cast<int64_t>(choice.bitRatePerChannel) * pcm.channels;
  if (encoder.format->oformat->flags & AVFMT_GLOBALHEADER) context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((result = avcodec_open2(&context, codec, nullptr)) < 0) {
    error = ErrorText("the encoder does not open", result);
    return false;
  }
  // Copied after the open, once the encoder has settled its parameters and extradata.
  avcodec_parameters_from_context(encoder.stream->codecpar, &context);
  encoder.stream->time_base = context.time_base;

  constexpr int kIoBufferSize = 64 * 1024;
  auto* ioBuffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  // The write flag is set and no read callback is given. Output goes through WritePacket into out,
  // and seeks go through SeekOutput.
  encoder.io = avio_alloc_context(ioBuffer, kIoBufferSize, 1, &encoder.output, nullptr, WritePacket, SeekOutput);
  if (!encoder.io) {
    // A failed avio_alloc_context leaves the buffer unowned, so it is freed here.
    av_free(ioBuffer);
    error = "out of memory";
    return false;
  }
  encoder.format->pb = encoder.io;
  if ((result = avformat_write_header(encoder.format, nullptr)) < 0) {
    error = ErrorText("the muxer refuses the stream", result);
    return false;
  }

  // Encoders without a fixed frame size take any count.
  const int frameSize = context.frame_size > 0 ? context.frame_size : 1024;
  // A short last frame is padded with silence for encoders that want whole ones.
  const bool takesShortFrame = codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
  const int64_t frames = pcm.Frames();
  // For example, 44100 frames with an 1152-frame encoder give 38 full frames and a last one of
  // 324. That last frame is sent as 1152 frames unless takesShortFrame.
  for (int64_t start = 0; start < frames; start += frameSize) {
    const int count = static_cast<int>(std::min<int64_t>(frameSize, frames - start));
    // Drops the previous buffer so av_frame_get_buffer allocates a fresh one for this frame.
    av_frame_unref(encoder.frame);
    encoder.frame->nb_samples = takesShortFrame ? count : frameSize;
    encoder.frame->format = context.sample_fmt;
    av_channel_layout_copy(&encoder.frame->ch_layout, &context.ch_layout);
    encoder.frame->sample_rate = context.sample_rate;
    if ((result = av_frame_get_buffer(encoder.frame, 0)) < 0) {
      error = ErrorText("no frame buffer", result);
      return false;
    }
    // Zeroes the whole frame first, so any padding past count stays silent.
    av_samples_set_silence(encoder.frame->extended_data, 0, encoder.frame->nb_samples, pcm.channels,
                           context.sample_fmt);
    FillFrame(pcm, start, count, *encoder.frame);
    encoder.frame->pts = start;
    if ((result = avcodec_send_frame(&context, encoder.frame)) < 0 || (result = encoder.Drain()) < 0) {
      error = ErrorText("encoding failed", result);
      return false;
    }
  }
  // A null frame starts draining; Drain then reaches AVERROR_EOF and returns 0.
  if ((result = avcodec_send_frame(&context, nullptr)) < 0 || (result = encoder.Drain()) < 0) {
    error = ErrorText("the encoder's last packets failed", result);
    return false;
  }
  // The trailer may seek back through SeekOutput to complete earlier headers.
  if ((result = av_write_trailer(encoder.format)) < 0) {
    error = ErrorText("the muxer's trailer failed", result);
    return false;
  }
  // Moves whatever is still in the 64 KiB I/O buffer into out; until then out may lack its tail.
  avio_flush(encoder.io);
  return true;
}

}  // namespace synth
