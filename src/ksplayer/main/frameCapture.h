// Frame capture for tests and tools: with KSPLAYER_CAPTURE naming a file,
// the player writes the n-th frame the main loop presents (n from
// KSPLAYER_CAPTURE_FRAME, 1 when unset) as a PNG of the whole window,
// letterbox bars included. The file appears complete: it is written under
// another name and renamed into place.
#pragma once

#include <filesystem>
#include <string>

class TPictureMEM;

// Writes the whole picture as a PNG file that takes `path`'s place only
// once all of it reached the disk; false (logged with the file and the
// reason) otherwise, with any earlier file at `path` left as it was.
bool SaveCapturedFrame(const TPictureMEM& picture, const std::filesystem::path& path);

class TFrameCapture {
 public:
  // Reads the two variables; an empty path captures nothing.
  static TFrameCapture FromEnvironment();
  TFrameCapture(std::string path, int frame) : path_(std::move(path)), frame_(frame) {}

  bool IsActive() const { return !path_.empty() && !done_; }
  // Called after each whole frame is painted and before it is shown.
  void OnFramePainted();

 private:
  bool WriteWindowPicture();

  std::string path_;
  int frame_ = 1;
  int count_ = 0;
  bool done_ = false;
};
