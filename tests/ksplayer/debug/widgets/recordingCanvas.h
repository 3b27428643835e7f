// Test helper: a widget canvas that records what the debug widget kit draws
// (fills and texts in window coordinates, scissors, pointers, font sizes,
// pictures) and measures text in fixed-width letters: every character 8
// pixels wide, lines 16 pixels high. Installed while it lives.
#pragma once

#include <string>
#include <vector>

#include "ksplayer/debug/widgets/widgetCanvas.h"

// Each draw call becomes one string in window coordinates: positions get the canvas offset added,
// colours are six upper-case hex digits, numbers lose their decimals when whole.
class TRecordingCanvas : public debugkit::TWidgetCanvas {
 public:
  static constexpr int kLetterWidth = 8;
  static constexpr int kLineHeight = 16;

  // Installs itself and keeps the canvas it replaced; the destructor puts that one back, so
  // canvases must end in the reverse order of their creation.
  TRecordingCanvas() : previous_(debugkit::SetWidgetCanvas(this)) {}
  ~TRecordingCanvas() override { debugkit::SetWidgetCanvas(previous_); }

  std::vector<std::string> calls;
  // Returned by HostHeight for scissor boxes counted from the window's bottom.
  int hostHeight = 600;

  void FillRect(const TRectF& rect, int colour, float alpha) override {
    calls.push_back("fill " + Rect(Moved(rect)) + " " + Hex(colour) + " " + Number(alpha));
  }
  void DrawText(float x, float y, const std::string& text) override {
    calls.push_back("text " + Number(x + OffsetX()) + "," + Number(y + OffsetY()) + " " + text);
  }
  // Only the offset is recorded as the place, with the source rectangle and tint.
  void DrawPicture(TPictureIO&, const TRect& source, int tint) override {
    calls.push_back("picture at " + Number(OffsetX()) + "," + Number(OffsetY()) + " source " + std::to_string(source.x) +
                    "," + std::to_string(source.y) + "," + std::to_string(source.width) + "," +
                    std::to_string(source.height) + " tint " + Hex(tint));
  }
  int TextWidth(std::string_view text) override { return static_cast<int>(text.size()) * kLetterWidth; }
  int LineHeight() override { return kLineHeight; }
  // One rectangle per character, a break included, each 8 wide: x 16 and column 1 gives 24.
  void LayoutLine(int x, int y, std::string_view line, std::vector<TRectF>& rects) override {
    for (size_t i = 0; i < line.size(); ++i)
      rects.push_back({static_cast<float>(x + static_cast<int>(i) * kLetterWidth), static_cast<float>(y),
                       static_cast<float>(kLetterWidth), static_cast<float>(kLineHeight)});
  }
  // Records only where the block goes and how many lines it has.
  void DrawLineBlock(int x, int y, int bottom, const std::vector<std::string>& lines) override {
    calls.push_back("lines at " + std::to_string(x) + "," + std::to_string(y) + " to " + std::to_string(bottom) + ": " +
                    std::to_string(lines.size()));
  }
  void SetFontSize(int size) override { calls.push_back("font size " + std::to_string(size)); }
  void SetScissor(const TRectF& rect) override { calls.push_back("scissor " + Rect(Moved(rect))); }
  void DisableScissor() override { calls.push_back("no scissor"); }
  int HostHeight() override { return hostHeight; }
  void SetPointer(debugkit::TPointerShape shape) override {
    calls.push_back(shape == debugkit::kTextPointer ? "pointer text" : "pointer arrow");
  }

  // The calls that start with the prefix.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls)
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }

 private:
  TRectF Moved(TRectF rect) const {
    rect.x += OffsetX();
    rect.y += OffsetY();
    return rect;
  }
  // 1 gives "1", 0.5 gives "0.50".
  static std::string Number(float value) {
    const int whole = static_cast<int>(value);
    if (static_cast<float>(whole) == value) return std::to_string(whole);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
  }
  static std::string Hex(int colour) {
    char text[16];
    // 0x203040 gives "203040"; smaller values are padded with zeros.
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
  }
  static std::string Rect(const TRectF& r) {
    return "(" + Number(r.x) + "," + Number(r.y) + "," + Number(r.width) + "," + Number(r.height) + ")";
  }

  debugkit::TWidgetCanvas* previous_;
};
