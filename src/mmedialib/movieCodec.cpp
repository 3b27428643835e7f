// Decoder set-up for movie tracks.
#include "mmedialib/movieCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "baselib/log.h"

// Each free function takes the pointer's address and nulls only this local copy.
void TCodecContextFree::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void TFrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void TPacketFree::operator()(AVPacket* packet) const { av_packet_free(&packet); }

TFramePtr MakeFrame() { return TFramePtr(av_frame_alloc()); }
TPacketPtr MakePacket() { return TPacketPtr(av_packet_alloc()); }

// Finds, configures and opens a decoder for the stream. It returns nullptr on any failure, logging
// a missing codec or a failed open.
TCodecContextPtr OpenStreamDecoder(const AVStream& stream, const std::string& movieName) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!codec) {
    LOG_ERR("No codec could be found with id %d", static_cast<int>(stream.codecpar->codec_id));
    return nullptr;
  }
  TCodecContextPtr context(avcodec_alloc_context3(codec));
  // The context is already owned, so this early return frees it.
  if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) return nullptr;
  // Packet timestamps are in the stream's time base; telling the codec keeps frame timestamps in
  // those units.
  context->pkt_timebase = stream.time_base;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "threads", "auto", 0);
  const int opened = avcodec_open2(context.get(), codec, &options);
  // avcodec_open2 may leave unused entries in the dictionary, so it is freed whatever the outcome.
  av_dict_free(&options);
  if (opened < 0) {
    LOG_ERR("Could not open the %s decoder of '%s'", codec->name, movieName.c_str());
    return nullptr;
  }
  return context;
}
