// Test movies written with libavformat and libavcodec.
#include "movieFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

// Eight bands carry the frame number as eight bits, so indexes 0 to 255 can be read back; from 256
// on only the low eight bits show.
constexpr int kBands = 8;
// Black and white are the limited-range luma levels 16 and 235, so after conversion to RGB they
// land far from the mid-grey band that ReadFrameCounter rejects.
constexpr uint8_t kBlack = 16;
constexpr uint8_t kWhite = 235;
// Audio is handed to the encoder in frames of this many samples, with a shorter last frame when
// the tone's length is not a multiple of it.
constexpr int kAudioFrame = 1024;

// Owns everything one write needs; streams and encoders are indexed by the same track number, and
// the destructor runs on every early return of WriteMovieClip, closing the file before freeing the
// format context.
struct TWriter {
  AVFormatContext* format = nullptr;
  std::vector<AVCodecContext*> encoders;
  std::vector<AVStream*> streams;
  ~TWriter() {
    for (AVCodecContext* encoder : encoders) avcodec_free_context(&encoder);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
};

std::string Describe(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// An empty language leaves the stream without a language tag.
void SetLanguage(AVStream* stream, const std::string& language) {
  if (!language.empty()) av_dict_set(&stream->metadata, "language", language.c_str(), 0);
}

// Fills the luma plane according to the clip's picture kind and sets both chroma planes to 128, so
// every picture is grey; a painter for kPainted draws all three planes itself and the chroma fill
// is skipped.
void PaintPicture(const TMovieClip& clip, int index, AVFrame& frame) {
  const int width = frame.width, height = frame.height;
  if (clip.picture == TMovieClip::kPainted && clip.painter) {
    clip.painter(index, width, height, frame.data, frame.linesize);
    return;
  }
  // The generator is seeded from the picture index, so each picture's noise or grain is different
  // but the same on every run.
  uint32_t random = 12345u + static_cast<uint32_t>(index);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = frame.data[0] + static_cast<ptrdiff_t>(y) * frame.linesize[0];
    for (int x = 0; x < width; ++x) {
      // Rows from eight below the middle down are noise, leaving the counter, read on the middle
      // row, untouched.
      if (clip.noise && y >= height / 2 + 8) {
        random = random * 1103515245u + 12345u;
        row[x] = static_cast<uint8_t>(random >> 24);
        continue;
      }
      bool white = false;
      switch (clip.picture) {
        case TMovieClip::kFrameCounter: {
          // The leftmost band holds the highest bit: with width 160, x from 0 to 19 is band 0 and
          // shows bit 7, so picture 5 (00000101) lights bands 5 and 7.
          const int band = x * kBands / width;
          white = (index >> (kBands - 1 - band)) & 1;
          break;
        }
        case TMovieClip::kFlash: white = index == clip.flashFrame; break;
        // The bar is four pixels wide from a third of the width: for width 161 it covers columns
        // 53 to 56.
        case TMovieClip::kBar: white = x >= width / 3 && x < width / 3 + 4; break;
        case TMovieClip::kPainted: break;
        case TMovieClip::kScenery:
          random = random * 1103515245u + 12345u;
          // The shade moves one step for every four of x + 2y + 6 * index, wrapped to 0..127, plus
          // 0..7 of grain, so values stay within 48..182.
          row[x] = static_cast<uint8_t>(48 + ((x + 2 * y + 6 * index) / 4 & 127) + (random >> 29));
          continue;
      }
      row[x] = white ? kWhite : kBlack;
    }
  }
  // The 4:2:0 chroma planes are half size rounded up, so a width of 161 needs 81 chroma samples
  // per row.
  for (int plane = 1; plane < 3; ++plane)
    for (int y = 0; y < (height + 1) / 2; ++y)
      std::fill_n(frame.data[plane] + static_cast<ptrdiff_t>(y) * frame.linesize[plane], (width + 1) / 2, 128);
}

// Sends one frame (null: drain) and writes what the encoder gives back.
bool Encode(TWriter& writer, int track, AVFrame* frame, std::string& error) {
  // Receiving stops on EAGAIN when the encoder wants more input or on EOF after a drain; both
  // count as success, and only other negative codes are errors.
  AVCodecContext* encoder = writer.encoders[track];
  int result = avcodec_send_frame(encoder, frame);
  if (result < 0) {
    error = "encoding failed: " + Describe(result);
    return false;
  }
  AVPacket* packet = av_packet_alloc();
  while ((result = avcodec_receive_packet(encoder, packet)) >= 0) {
    // Packets carry the encoder's time base and are rescaled to the stream's, which
    // avformat_write_header may have replaced.
    av_packet_rescale_ts(packet, encoder->time_base, writer.streams[track]->time_base);
    packet->stream_index = writer.streams[track]->index;
    if ((result = av_interleaved_write_frame(writer.format, packet)) < 0) break;
  }
  av_packet_free(&packet);
  if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF) {
    error = "writing failed: " + Describe(result);
    return false;
  }
  return true;
}

// Both the encoder and every frame take their format from here, so they always agree.
AVPixelFormat PictureFormat(const TMovieClip& clip) {
  // The JPEG encoder wants full-range pictures.
  return clip.videoCodec == "mjpeg" ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
}

// Opens the video encoder for one picture size (the first, or the size after
// a change) as writer.encoders[0].
bool OpenVideoEncoder(TWriter& writer, const TMovieClip& clip, int width, int height, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name(clip.videoCodec.c_str());
  if (!codec) {
    error = "no encoder " + clip.videoCodec;
    return false;
  }
  // The context is stored in the writer before it is opened, so the writer frees it even when
  // opening fails; on a size change the previous encoder has already been drained by WriteVideo.
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  if (writer.encoders.empty()) writer.encoders.push_back(encoder);
  else {
    avcodec_free_context(&writer.encoders[0]);
    writer.encoders[0] = encoder;
  }
  encoder->width = width;
  encoder->height = height;
  encoder->time_base = AVRational{1, clip.fps};
  encoder->framerate = AVRational{clip.fps, 1};
  encoder->pix_fmt = PictureFormat(clip);
  // No B-frames keeps packets in presentation order; a fixed quantiser of 2 gives the same quality
  // for every picture.
  encoder->gop_size = 12;
  encoder->max_b_frames = 0;
  encoder->flags |= AV_CODEC_FLAG_QSCALE;
  encoder->global_quality = FF_QP2LAMBDA * 2;
  // Clips that change size carry their headers in each picture.
  if ((writer.format->oformat->flags & AVFMT_GLOBALHEADER) && clip.resizeAtFrame < 0)
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (clip.videoCodec == "libx264") av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);
  const int opened = avcodec_open2(encoder, codec, nullptr);
  if (opened < 0) {
    error = "cannot open " + clip.videoCodec + ": " + Describe(opened);
    return false;
  }
  return true;
}

// Video is added first, so when present it is always track 0, the index WriteVideo and
// OpenVideoEncoder use.
bool AddVideo(TWriter& writer, const TMovieClip& clip, std::string& error) {
  if (!OpenVideoEncoder(writer, clip, clip.width, clip.height, error)) return false;
  AVCodecContext* encoder = writer.encoders[0];
  AVStream* stream = avformat_new_stream(writer.format, nullptr);
  // Parameters come from the opened encoder, so any global header reaches the stream; after a size
  // change the stream still describes the first size.
  avcodec_parameters_from_context(stream->codecpar, encoder);
  stream->time_base = encoder->time_base;
  writer.streams.push_back(stream);
  return true;
}

// Each tone gets its own 16-bit PCM track whose time base is one sample, so a frame's pts is its
// first sample's index.
bool AddAudio(TWriter& writer, const TMovieClip::TTone& tone, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  writer.encoders.push_back(encoder);
  encoder->sample_rate = tone.sampleRate;
  encoder->sample_fmt = AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&encoder->ch_layout, tone.channels);
  encoder->time_base = AVRational{1, tone.sampleRate};
  const int opened = avcodec_open2(encoder, codec, nullptr);
  if (opened < 0) {
    error = "cannot open the audio encoder: " + Describe(opened);
    return false;
  }
  AVStream* stream = avformat_new_stream(writer.format, nullptr);
  avcodec_parameters_from_context(stream->codecpar, encoder);
  stream->time_base = encoder->time_base;
  SetLanguage(stream, tone.language);
  writer.streams.push_back(stream);
  return true;
}

// The ASS codec private data: a play resolution, one Default style, and the Format line giving the
// order of each event's fields.
constexpr const char* kAssHeader =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n"
    "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
    "MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// Subtitle tracks have no encoder: their packets are written directly, and the null entry keeps
// encoders indexed like streams.
void AddSubtitle(TWriter& writer, const TMovieClip::TSubtitle& subtitle) {
  AVStream* stream = avformat_new_stream(writer.format, nullptr);
  stream->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
  stream->codecpar->codec_id = subtitle.ass ? AV_CODEC_ID_ASS : AV_CODEC_ID_SUBRIP;
  if (subtitle.ass) {
    const size_t size = std::strlen(kAssHeader);
    // Extradata is allocated with zeroed padding beyond its size, as libavcodec requires of codec
    // data.
    stream->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(stream->codecpar->extradata, kAssHeader, size);
    stream->codecpar->extradata_size = static_cast<int>(size);
  }
  stream->time_base = AVRational{1, 1000};
  SetLanguage(stream, subtitle.language);
  writer.streams.push_back(stream);
  writer.encoders.push_back(nullptr);
}

bool WriteSubtitle(TWriter& writer, int track, const TMovieClip::TSubtitle& subtitle, std::string& error) {
  AVStream* stream = writer.streams[track];
  // An ASS packet holds the event fields after its timing, starting with read order; this prefix
  // gives read order 0, layer 0, style Default, an empty name, zero margins and no effect.
  const std::string text = subtitle.ass ? "0,0,Default,,0,0,0,," + subtitle.text : subtitle.text;
  AVPacket* packet = av_packet_alloc();
  av_new_packet(packet, static_cast<int>(text.size()));
  std::memcpy(packet->data, text.data(), text.size());
  const AVRational ms{1, 1000};
  // Times go through whole milliseconds: a start of 1.5 s becomes 1500 and is then rescaled to the
  // stream's time base.
  packet->pts = packet->dts = av_rescale_q(std::llround(subtitle.start * 1000), ms, stream->time_base);
  packet->duration = av_rescale_q(std::llround((subtitle.end - subtitle.start) * 1000), ms, stream->time_base);
  packet->stream_index = stream->index;
  packet->flags |= AV_PKT_FLAG_KEY;
  const int written = av_interleaved_write_frame(writer.format, packet);
  av_packet_free(&packet);
  if (written < 0) error = "writing a subtitle failed: " + Describe(written);
  return written >= 0;
}

bool WriteTone(TWriter& writer, int track, const TMovieClip::TTone& tone, std::string& error) {
  AVCodecContext* encoder = writer.encoders[track];
  // Two seconds at 44100 Hz make 88200 samples: 86 full frames of 1024 and a last frame of 136.
  const int64_t total = std::llround(tone.seconds * tone.sampleRate);
  AVFrame* frame = av_frame_alloc();
  bool ok = true;
  for (int64_t first = 0; ok && first < total; first += kAudioFrame) {
    frame->nb_samples = static_cast<int>(std::min<int64_t>(kAudioFrame, total - first));
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = tone.sampleRate;
    // The channel layout is copied again each pass because av_frame_unref clears it.
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    av_frame_get_buffer(frame, 0);
    auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int i = 0; i < frame->nb_samples; ++i) {
      const double t = static_cast<double>(first + i) / tone.sampleRate;
      // An amplitude of one half peaks at 16383 in 16-bit samples; every channel gets the same
      // value, interleaved, and outside [from, to) the track is silent.
      const double value = t >= tone.from && t < tone.to ? 0.5 * std::sin(2 * M_PI * tone.frequency * t) : 0.0;
      for (int c = 0; c < tone.channels; ++c) samples[i * tone.channels + c] = static_cast<int16_t>(value * 32767);
    }
    frame->pts = first;
    ok = Encode(writer, track, frame, error);
    av_frame_unref(frame);
  }
  av_frame_free(&frame);
  // A null frame drains the encoder so its last packets are written.
  return ok && Encode(writer, track, nullptr, error);
}

bool WriteVideo(TWriter& writer, const TMovieClip& clip, std::string& error) {
  AVFrame* frame = av_frame_alloc();
  bool ok = true;
  for (int i = 0; ok && i < clip.frames; ++i) {
    // From resizeAtFrame on, every picture is twice as wide and high as the clip's size.
    const bool large = clip.resizeAtFrame >= 0 && i >= clip.resizeAtFrame;
    frame->width = large ? clip.width * 2 : clip.width;
    frame->height = large ? clip.height * 2 : clip.height;
    if (i > 0 && i == clip.resizeAtFrame) {
      // The old encoder is drained before the new one replaces it, so no pictures of the first
      // size are lost.
      ok = Encode(writer, 0, nullptr, error) && OpenVideoEncoder(writer, clip, frame->width, frame->height, error);
      if (!ok) break;
    }
    frame->format = PictureFormat(clip);
    av_frame_get_buffer(frame, 0);
    PaintPicture(clip, i, *frame);
    // The pts counts pictures, matching the encoder's time base of 1/fps.
    frame->pts = i;
    ok = Encode(writer, 0, frame, error);
    av_frame_unref(frame);
  }
  av_frame_free(&frame);
  return ok && Encode(writer, 0, nullptr, error);
}

}  // namespace

bool WriteMovieClip(const std::filesystem::path& path, const TMovieClip& clip, std::string& error) {
  TWriter writer;
  // Streams are added in the order video, tones, subtitles, the header is written, and then each
  // track is written whole in that same order; track numbers below depend on that order matching.
  if (avformat_alloc_output_context2(&writer.format, nullptr, "matroska", path.c_str()) < 0) {
    error = "no Matroska muxer";
    return false;
  }
  if (clip.frames > 0 && !AddVideo(writer, clip, error)) return false;
  for (const auto& tone : clip.audio)
    if (!AddAudio(writer, tone, error)) return false;
  for (const auto& subtitle : clip.subtitles) AddSubtitle(writer, subtitle);
  int opened = avio_open(&writer.format->pb, path.c_str(), AVIO_FLAG_WRITE);
  // opened is reused, so the message describes whichever of opening the file or writing the header
  // failed.
  if (opened < 0 || (opened = avformat_write_header(writer.format, nullptr)) < 0) {
    error = "cannot start " + path.string() + ": " + Describe(opened);
    return false;
  }
  int track = 0;
  if (clip.frames > 0 && !WriteVideo(writer, clip, error)) return false;
  // Without video, the first tone is track 0.
  if (clip.frames > 0) ++track;
  for (const auto& tone : clip.audio)
    if (!WriteTone(writer, track++, tone, error)) return false;
  for (const auto& subtitle : clip.subtitles)
    if (!WriteSubtitle(writer, track++, subtitle, error)) return false;
  const int ended = av_write_trailer(writer.format);
  if (ended < 0) {
    error = "cannot finish: " + Describe(ended);
    return false;
  }
  return true;
}

// Reads the middle row at the centre of each band, highest bit first: at width 160 the samples are
// x = 10, 30, ... 150; since the pictures are grey, green alone stands for the brightness.
int ReadFrameCounter(const uint8_t* rgb, int width, int height) {
  int number = 0;
  for (int band = 0; band < kBands; ++band) {
    const int x = (2 * band + 1) * width / (2 * kBands);
    const uint8_t green = rgb[(static_cast<size_t>(height / 2) * width + x) * 3 + 1];
    // A value between the two levels, such as a blend of two pictures, makes the number unreadable
    // instead of guessing a bit.
    if (green > 96 && green < 160) return -1;  // neither black nor white
    number = number * 2 + (green >= 160 ? 1 : 0);
  }
  return number;
}

double MeanBrightness(const uint8_t* rgb, int width, int height) {
  const size_t count = static_cast<size_t>(width) * height * 3;
  double sum = 0;
  for (size_t i = 0; i < count; ++i) sum += rgb[i];
  // An empty picture yields 0 rather than dividing by zero.
  return count ? sum / count : 0;
}
