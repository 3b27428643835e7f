// Opening FFmpeg decoders for the tracks of a movie, and the owners of
// FFmpeg's frame and codec objects used across the movie pipeline.
#pragma once

#include <memory>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

struct TCodecContextFree {
  void operator()(AVCodecContext* context) const;
};
struct TFrameFree {
  void operator()(AVFrame* frame) const;
};
struct TPacketFree {
  void operator()(AVPacket* packet) const;
};
using TCodecContextPtr = std::unique_ptr<AVCodecContext, TCodecContextFree>;
using TFramePtr = std::unique_ptr<AVFrame, TFrameFree>;
using TPacketPtr = std::unique_ptr<AVPacket, TPacketFree>;

// A decoder for the stream, with the stream's time base as its packet time
// base (so decoded subtitles last their real duration) and as many threads
// as FFmpeg finds useful; null (logged) when none can be opened.
TCodecContextPtr OpenStreamDecoder(const AVStream& stream, const std::string& movieName);
TFramePtr MakeFrame();
TPacketPtr MakePacket();
