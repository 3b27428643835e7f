// A movie file from memory through our I/O into FFmpeg's demuxer, the track
// choice by language and the decoders of the chosen tracks, for the first
// packets of the movie.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "mmedialib/movieCodec.h"
#include "mmedialib/movieInput.h"
#include "mmedialib/movieSource.h"
#include "mmedialib/movieStreamChoice.h"
#include "mmedialib/movieSubtitleText.h"
#include "quiet_log.h"

namespace {
// Caps the packets read per input, so a long or endless file still ends its run quickly.
constexpr int kPackets = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  av_log_set_level(AV_LOG_QUIET);
  TMemoryFile bytes;
  // Reserve takes an int32_t, so larger inputs are refused before the cast could wrap.
  if (size > INT32_MAX || !bytes.Reserve(static_cast<int32_t>(size))) return 0;
  if (size) std::memcpy(bytes.Data(), data, size);
  // The flag stays false, so Open is never asked to stop early.
  const std::atomic<bool> abort{false};
  auto input = TMovieInput::Open(TMovieSource::FromMemory(std::move(bytes)), "fuzz.mkv", abort);
  if (!input) return 0;
  AVFormatContext& format = *input->Format();
  const TMovieStreamChoice choice = ChooseMovieStreams(format, "ger", "eng");
  // The slots follow the streams array: 0 video, 1 audio, 2 subtitle. A negative index means no
  // stream was chosen, and that slot keeps no decoder.
  TCodecContextPtr decoders[3];
  const int streams[3] = {choice.video, choice.audio, choice.subtitle};
  for (int i = 0; i < 3; ++i)
    if (streams[i] >= 0) decoders[i] = OpenStreamDecoder(*format.streams[streams[i]], "fuzz");
  TPacketPtr packet = MakePacket();
  TFramePtr frame = MakeFrame();
  // Stops at kPackets or when av_read_frame fails, including at the end of the file.
  for (int n = 0; n < kPackets && av_read_frame(&format, packet.get()) >= 0; ++n) {
    for (int i = 0; i < 3; ++i) {
      // Skips packets of unchosen streams and of streams whose decoder did not open.
      if (packet->stream_index != streams[i] || !decoders[i]) continue;
      // Subtitles use avcodec_decode_subtitle2 instead of send/receive. Each rectangle's ASS text
      // goes to StyledSubtitleText.
      if (i == 2) {
        AVSubtitle subtitle{};
        int got = 0;
        if (avcodec_decode_subtitle2(decoders[i].get(), &subtitle, &got, packet.get()) >= 0 && got) {
          for (unsigned r = 0; r < subtitle.num_rects; ++r)
            if (subtitle.rects[r]->ass) StyledSubtitleText(subtitle.rects[r]->ass);
          avsubtitle_free(&subtitle);
        }
      } else if (avcodec_send_packet(decoders[i].get(), packet.get()) >= 0) {
        while (avcodec_receive_frame(decoders[i].get(), frame.get()) >= 0) av_frame_unref(frame.get());
      }
    }
    // Each packet is unreferenced so the next av_read_frame reuses it without leaking.
    av_packet_unref(packet.get());
  }
  return 0;
}
