// Frames per second of the movie pipeline with synchronisation off (read
// thread, decoder threads, RGB conversion, picture queue and the main
// thread's display step) on a 1080p clip, beside FFmpeg's bare decode plus
// the same RGB conversion of the same clip in the same run. The pipeline is
// timed with a renderer that draws nothing, and, when an X display is there,
// with the OpenGL renderer too (texture upload included). Prints the median
// of several runs of each and the ratio.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "graphicslib/fake_graphics.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/graphics_instance.h"
#include "mmedialib/movie.h"
#include "mmedialib/movieClock.h"
#include "mmedialib/movieFixtures.h"
#include "testsupport/gl_test_window.h"
#include "testsupport/scratch_dir.h"

namespace {

constexpr int kRuns = 5;
constexpr int kFrames = 150;

// Opens the clip, decodes every picture and converts it to packed RGB as
// the player does, with nothing else in between; answers the pictures per
// second.
double BareDecode(const std::string& path) {
  const double start = MovieTimeNow();
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return 0;
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVStream* stream = format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, stream->codecpar);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "threads", "auto", 0);
  avcodec_open2(decoder, codec, &options);
  av_dict_free(&options);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  std::vector<uint8_t> rgb;
  int pictures = 0;
  auto receive = [&] {
    while (avcodec_receive_frame(decoder, frame) >= 0) {
      scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                    frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_FAST_BILINEAR, nullptr,
                                    nullptr, nullptr);
      rgb.resize(static_cast<size_t>(frame->width) * frame->height * 3);
      uint8_t* planes[4] = {rgb.data()};
      const int strides[4] = {frame->width * 3};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
      ++pictures;
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) {
      avcodec_send_packet(decoder, packet);
      receive();
    }
    av_packet_unref(packet);
  }
  avcodec_send_packet(decoder, nullptr);
  receive();
  const double seconds = MovieTimeNow() - start;
  sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return pictures / seconds;
}

// Plays the clip through TMovie without synchronisation; pictures per
// second from the start of PlayCutScene to the end of the movie.
double Pipeline(const std::string& path) {
  TMovie movie;
  TMovieRequest request;
  request.file = path;
  request.syncToClock = false;
  const double start = MovieTimeNow();
  if (!movie.PlayCutScene(request)) return 0;
  while (movie.Update()) {
  }
  const double seconds = MovieTimeNow() - start;
  return movie.PicturesShown() / seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  setenv("ALSOFT_DRIVERS", "null", 0);
  av_log_set_level(AV_LOG_ERROR);
  TScratchDir dir;
  TMovieClip clip;
  clip.width = 1920;
  clip.height = 1080;
  clip.frames = kFrames;
  clip.picture = TMovieClip::kScenery;
  clip.videoCodec = avcodec_find_encoder_by_name("libx264") ? "libx264" : "mpeg4";
  const std::string path = (dir / "scenery.mkv").string();
  std::string error;
  if (!WriteMovieClip(path, clip, error)) {
    std::fprintf(stderr, "cannot write the clip: %s\n", error.c_str());
    return 1;
  }
  std::printf("clip: %d pictures 1920x1080 %s, %.1f MB\n", kFrames, clip.videoCodec.c_str(),
              std::filesystem::file_size(path) / 1e6);

  std::unique_ptr<TGLTestWindow> window;
  std::unique_ptr<TGraphicsOGL> renderer;
  if (TGLTestWindow::HasDisplay()) {
    window = std::make_unique<TGLTestWindow>(1920, 1080);
    if (window->Ok()) {
      renderer = std::make_unique<TGraphicsOGL>(nullptr, false, false, 4096, 0, 0, false);
      renderer->SetTexturePageSize(std::min(renderer->QueryMaxTextureSize(), 2048));
      TRect letterbox;
      if (!renderer->Init({1920, 1080}, {1920, 1080}, letterbox)) renderer.reset();
    }
  }
  if (!window) SDL_InitSubSystem(SDL_INIT_EVENTS);
  TFakeGraphics nothing(256, 64);

  std::vector<double> bare, pipeline, drawn;
  for (int run = 0; run < kRuns; ++run) {
    bare.push_back(BareDecode(path));
    SetGraphics(&nothing);
    pipeline.push_back(Pipeline(path));
    if (renderer) {
      SetGraphics(renderer.get());
      drawn.push_back(Pipeline(path));
    }
    SetGraphics(nullptr);
  }
  const double bareFps = Median(bare), pipelineFps = Median(pipeline);
  std::printf("bare decode + RGB:            %7.1f pictures/s\n", bareFps);
  std::printf("pipeline, nothing drawn:      %7.1f pictures/s  ratio %.2f\n", pipelineFps, pipelineFps / bareFps);
  if (!drawn.empty()) {
    const double drawnFps = Median(drawn);
    std::printf("pipeline, OpenGL renderer:    %7.1f pictures/s  ratio %.2f\n", drawnFps, drawnFps / bareFps);
  }
  return 0;
}
