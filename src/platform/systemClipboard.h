// The desktop's text clipboard, reached through SDL's video subsystem. It
// is process-wide like the desktop clipboard itself: text handed to it stays
// offered to other programs, and to this one, while the process runs.
#pragma once

#include <string>

class TSystemClipboard {
 public:
  TSystemClipboard(const TSystemClipboard&) = delete;
  TSystemClipboard& operator=(const TSystemClipboard&) = delete;

  static TSystemClipboard& Get();

  // False when no desktop can be reached (no display, no video driver).
  bool Open();
  void Close();
  bool IsOpen() const { return open_; }

  // Replaces the clipboard's content by the text; false when the desktop
  // refused it or the clipboard is not open.
  bool SetText(const std::string& text);
  // Whether the clipboard offers text.
  bool HasText() const;
  // The offered text; false when the clipboard is not open or offers none.
  bool GetText(std::string& text) const;

 private:
  TSystemClipboard() = default;
  ~TSystemClipboard();

  bool open_ = false;
  // Set when the clipboard started the video subsystem and so must end it.
  bool startedVideo_ = false;
};
