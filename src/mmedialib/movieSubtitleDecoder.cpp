// Subtitle decoding of the movie pipeline.
#include "mmedialib/movieSubtitleDecoder.h"

#include <cmath>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "mmedialib/moviePacketQueue.h"
#include "mmedialib/movieSubtitleQueue.h"
#include "mmedialib/movieSubtitleText.h"

namespace {

// The text of a decoded subtitle, rectangles joined by line ends; false for
// bitmap subtitles.
bool SubtitleText(const AVSubtitle& subtitle, std::string& text) {
  // any records that at least one rectangle was text; an empty text rectangle still counts, so it
  // yields a blank subtitle that clears the screen.
  bool any = false;
  for (unsigned i = 0; i < subtitle.num_rects; ++i) {
    const AVSubtitleRect& rect = *subtitle.rects[i];
    std::string part;
    if (rect.type == SUBTITLE_TEXT && rect.text) part = rect.text;
    else if (rect.type == SUBTITLE_ASS && rect.ass) part = StyledSubtitleText(rect.ass);
    else continue;
    any = true;
    if (part.empty()) continue;
    if (!text.empty()) text += '\n';
    text += part;
  }
  // A subtitle with no rectangles counts as text too, with empty text that clears.
  return any || subtitle.num_rects == 0;
}

}  // namespace

TMovieSubtitleDecoder::TMovieSubtitleDecoder(TCodecContextPtr codec, const AVStream& stream,
                                             TMoviePacketQueue& packets, TMovieSubtitleQueue& subtitles)
    : codec_(std::move(codec)), timeBase_(av_q2d(stream.time_base)), packets_(packets), subtitles_(subtitles) {}

void TMovieSubtitleDecoder::Run() {
  TPacketPtr packet = MakePacket();
  if (!packet) return;
  // Blocks for the next packet; any other answer, the end mark or an abort, ends the thread.
  while (packets_.Take(packet.get(), true) == TMoviePacketQueue::TTake::kPacket) {
    AVSubtitle subtitle{};
    int got = 0;
    const int decoded = avcodec_decode_subtitle2(codec_.get(), &subtitle, &got, packet.get());
    // The pts is kept before the unref, which resets the packet's fields.
    const int64_t packetPts = packet->pts;
    av_packet_unref(packet.get());
    // A decode error skips only that packet.
    if (decoded < 0 || !got) continue;
    TMovieSubtitle queued;
    const bool isText = SubtitleText(subtitle, queued.text);
    double base = 0;
    // The subtitle's own pts is in AV_TIME_BASE units, the packet's in the stream's time base, and
    // 0 is used when neither is set; a packet pts of 90000 at a 1/90000 time base gives a base of
    // 1.0 s.
    if (subtitle.pts != AV_NOPTS_VALUE) base = static_cast<double>(subtitle.pts) / AV_TIME_BASE;
    else if (packetPts != AV_NOPTS_VALUE) base = static_cast<double>(packetPts) * timeBase_;
    // The display times are milliseconds after the base: a start of 500 gives base + 0.5 s.
    queued.start = base + subtitle.start_display_time / 1000.0;
    // An end not after the start (both 0, say) gives infinity, so the subtitle stays until a later
    // one begins.
    queued.end = subtitle.end_display_time > subtitle.start_display_time
                     ? base + subtitle.end_display_time / 1000.0
                     : std::numeric_limits<double>::infinity();
    avsubtitle_free(&subtitle);
    // Bitmap subtitles are dropped here after being freed; a failed push means the queue was
    // aborted, so the thread stops.
    if (isText && !subtitles_.Push(std::move(queued))) return;
  }
}
