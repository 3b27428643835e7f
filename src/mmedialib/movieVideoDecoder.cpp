// Video decoding of the movie pipeline.
#include "mmedialib/movieVideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <new>

#include "baselib/log.h"
#include "mmedialib/moviePacketQueue.h"
#include "mmedialib/moviePictureBudget.h"
#include "mmedialib/moviePictureQueue.h"

// timeBase_ holds the stream's time base as seconds per tick, so a frame timestamp times it gives
// seconds. frame_ is allocated once here and reused for every picture; its references are dropped
// after each one.
TMovieVideoDecoder::TMovieVideoDecoder(TCodecContextPtr codec, const AVStream& stream, double frameDuration,
                                       TMoviePacketQueue& packets, TMoviePictureQueue& pictures,
                                       TLateCheck lateCheck, std::string movieName)
    : codec_(std::move(codec)),
      timeBase_(av_q2d(stream.time_base)),
      frameDuration_(frameDuration),
      packets_(packets),
      pictures_(pictures),
      lateCheck_(std::move(lateCheck)),
      movieName_(std::move(movieName)),
      frame_(MakeFrame()) {}

void TMovieVideoDecoder::Run() {
  // Nothing above this thread can catch what it throws: memory running out
  // for a picture ends the movie, not the process.
  try {
    Decode();
  } catch (const std::bad_alloc&) {
    LOG_ERR("Out of memory for the pictures of '%s'", movieName_.c_str());
    failed_ = true;
  }
}

void TMovieVideoDecoder::Decode() {
  // One packet is allocated per run, and Take fills it in place each time. If this allocation or
  // the frame's allocation failed, the thread ends as failed before it takes anything.
  TPacketPtr packet = MakePacket();
  if (!packet || !frame_) {
    failed_ = true;
    return;
  }
  for (;;) {
    const TMoviePacketQueue::TTake taken = packets_.Take(packet.get(), true);
    if (taken == TMoviePacketQueue::TTake::kAborted) return;
    const bool end = taken == TMoviePacketQueue::TTake::kEnd;
    // At the end of the track a null packet is sent instead. This puts the decoder into draining,
    // so its last buffered pictures come out of the following ReceivePictures.
    int sent = avcodec_send_packet(codec_.get(), end ? nullptr : packet.get());
    if (sent == AVERROR(EAGAIN)) {
      // Output was waiting; take it, then the decoder accepts the packet.
      if (!ReceivePictures()) return;
      sent = avcodec_send_packet(codec_.get(), end ? nullptr : packet.get());
    }
    // The packet is emptied whether or not the send succeeded, so it is ready for the next Take.
    av_packet_unref(packet.get());
    // Only the first decode error of a run is logged. Later ones pass silently and the track goes
    // on.
    if (sent < 0 && !end && !reportedDecodeError_) {
      reportedDecodeError_ = true;
      LOG_WARN("A video packet of '%s' could not be decoded", movieName_.c_str());
    }
    // At the end of the track this call drains the decoder until it answers AVERROR_EOF, and only
    // then is the track finished.
    if (!ReceivePictures()) return;
    if (end) {
      finished_ = true;
      return;
    }
  }
}

bool TMovieVideoDecoder::ReceivePictures() {
  for (;;) {
    const int received = avcodec_receive_frame(codec_.get(), frame_.get());
    // EAGAIN means the decoder needs more packets, and EOF means draining is done. Neither one
    // stops the thread.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return true;  // a broken picture is passed over
    const bool queued = QueuePicture();
    av_frame_unref(frame_.get());
    if (!queued) return false;
  }
}

bool TMovieVideoDecoder::QueuePicture() {
  const AVFrame& frame = *frame_;
  // Each repeat adds half a frame. For example, frameDuration 0.04 with repeat_pict 1 gives 0.04 +
  // 1 * 0.04 * 0.5 = 0.06.
  double duration = frameDuration_;
  if (frame.repeat_pict > 0) duration += frame.repeat_pict * frameDuration_ * 0.5;
  // A picture without a timestamp follows on from where the previous one ended. For the first
  // picture that is 0.
  const double pts =
      frame.best_effort_timestamp != AV_NOPTS_VALUE ? static_cast<double>(frame.best_effort_timestamp) * timeBase_ : nextPts_;
  nextPts_ = pts + duration;
  // The late check comes before the size check and the conversion. A dropped picture costs no
  // conversion and no slot, and it counts as success.
  if (lateCheck_ && lateCheck_(pts)) {
    ++droppedEarly_;
    return true;
  }
  if (!CheckMoviePictureSize(movieName_, frame.width, frame.height)) {
    failed_ = true;
    return false;
  }
  // This waits for room in the queue. A null slot ends the thread without marking it failed.
  TMoviePicture* slot = pictures_.WaitForFreeSlot();
  if (!slot) return false;
  if (!converter_.Convert(frame, slot->rgb)) {
    LOG_ERR("Cannot initialize the conversion context");
    failed_ = true;
    return false;
  }
  // The fields are filled after the conversion and Push comes last, so the picture is handed on
  // only when complete.
  slot->width = frame.width;
  slot->height = frame.height;
  slot->pts = pts;
  slot->duration = duration;
  pictures_.Push();
  return true;
}
