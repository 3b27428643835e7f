// Opening a movie's demuxer over our own I/O.
#include "mmedialib/movieInput.h"

#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include "baselib/log.h"
#include "mmedialib/movieSource.h"

namespace {

// Size of the read buffer FFmpeg fills through our callback.
constexpr int kIoBufferSize = 64 * 1024;

int ReadPacket(void* opaque, uint8_t* buffer, int size) {
  const int got = static_cast<TMovieSource*>(opaque)->Read(buffer, size);
  if (got < 0) return AVERROR(EIO);
  return got == 0 ? AVERROR_EOF : got;
}

int64_t SeekPacket(void* opaque, int64_t offset, int whence) {
  auto* source = static_cast<TMovieSource*>(opaque);
  whence &= ~AVSEEK_FORCE;
  switch (whence) {
    case AVSEEK_SIZE: return source->Length();
    case SEEK_SET: break;
    case SEEK_CUR: offset += source->Tell(); break;
    case SEEK_END: offset += source->Length(); break;
    default: return AVERROR(EINVAL);
  }
  return source->SeekTo(offset) ? offset : AVERROR(EINVAL);
}

int Interrupt(void* opaque) { return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0; }

}  // namespace

TMovieInput::TMovieInput(std::unique_ptr<TMovieSource> source, std::string name, const std::atomic<bool>& abort)
    : source_(std::move(source)), name_(std::move(name)), abort_(abort) {}

TMovieInput::~TMovieInput() { CloseFormat(); }

std::unique_ptr<TMovieInput> TMovieInput::Open(std::unique_ptr<TMovieSource> source, const std::string& name,
                                               const std::atomic<bool>& abort) {
  if (!source) return nullptr;
  std::unique_ptr<TMovieInput> input(new TMovieInput(std::move(source), name, abort));
  if (!input->source_->CanToggleHead()) return input->OpenFormat(true) ? std::move(input) : nullptr;
  // A movie container left in the other state (after a crash of an older
  // player, or packed without scrambling) plays too. A scrambled head may
  // still look like some format to the probe, so the state that looks more
  // like a movie is opened first.
  const int asSaid = input->ProbeScore();
  input->source_->ToggleHead();
  if (input->ProbeScore() <= asSaid) input->source_->ToggleHead();
  if (input->OpenFormat(false)) return input;
  input->source_->ToggleHead();
  return input->OpenFormat(true) ? std::move(input) : nullptr;
}

int TMovieInput::ProbeScore() {
  if (!source_->SeekTo(0)) return -1;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return -1;
  AVIOContext* io = avio_alloc_context(buffer, kIoBufferSize, 0, source_.get(), ReadPacket, nullptr, SeekPacket);
  if (!io) {
    av_free(buffer);
    return -1;
  }
  const AVInputFormat* format = nullptr;
  const int score = av_probe_input_buffer2(io, &format, name_.c_str(), nullptr, 0, 0);
  av_freep(&io->buffer);
  avio_context_free(&io);
  return score;
}

bool TMovieInput::OpenFormat(bool logFailure) {
  if (!source_->SeekTo(0)) return false;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return false;
  io_ = avio_alloc_context(buffer, kIoBufferSize, 0, source_.get(), ReadPacket, nullptr, SeekPacket);
  if (!io_) {
    av_free(buffer);
    return false;
  }
  format_ = avformat_alloc_context();
  if (!format_) {
    CloseFormat();
    return false;
  }
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  format_->interrupt_callback.callback = Interrupt;
  format_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&abort_);
  AVDictionary* options = nullptr;
  // Formats that refer to further files (playlists, concatenations) may
  // reach local files only, never the network.
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&format_, name_.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) {
    // A failed open frees the format context but leaves our I/O to us.
    format_ = nullptr;
    if (logFailure) LOG_WARN("Could not open video file '%s'", name_.c_str());
    CloseFormat();
    return false;
  }
  if (avformat_find_stream_info(format_, nullptr) < 0) {
    if (logFailure) LOG_ERR("Could not find codec parameters '%s'", name_.c_str());
    CloseFormat();
    return false;
  }
  format_->pb->eof_reached = 0;
  return true;
}

void TMovieInput::CloseFormat() {
  if (format_) avformat_close_input(&format_);
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}
