// The demuxer of one movie: FFmpeg's format context reading through our own
// I/O from a TMovieSource, so FFmpeg opens no file or protocol of its own for
// the movie; anything a container format would open beside it is limited to
// local files. An abort flag interrupts blocking reads when the movie stops.
#pragma once

#include <atomic>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVIOContext;
class TMovieSource;

class TMovieInput {
 public:
  // Opens the movie and reads its stream information; null (logged) when
  // that fails. A movie container whose head is not in the state the game
  // said is tried in the other state too. The abort flag must outlive the
  // input.
  static std::unique_ptr<TMovieInput> Open(std::unique_ptr<TMovieSource> source, const std::string& name,
                                           const std::atomic<bool>& abort);
  ~TMovieInput();
  TMovieInput(const TMovieInput&) = delete;
  TMovieInput& operator=(const TMovieInput&) = delete;

  AVFormatContext* Format() const { return format_; }
  const std::string& Name() const { return name_; }

 private:
  TMovieInput(std::unique_ptr<TMovieSource> source, std::string name, const std::atomic<bool>& abort);
  // One attempt at the demuxer; false leaves nothing open.
  bool OpenFormat(bool logFailure);
  // How sure FFmpeg is of the movie's format in the head's current state
  // (negative when it finds none).
  int ProbeScore();
  void CloseFormat();

  std::unique_ptr<TMovieSource> source_;
  std::string name_;
  const std::atomic<bool>& abort_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
};
