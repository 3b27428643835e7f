// Where the debug widget kit draws: the renderer's fills and pictures, the
// process-wide debug font for text, OpenGL's scissor test and the host
// window's pointer and height. Components draw in their own coordinates;
// the canvas keeps the stack of translations their containers push, so a
// component never needs to know where it lies in the window.
//
// The kit draws through the installed canvas (SetWidgetCanvas), or the
// standard one; tests install a canvas that records what is drawn and
// measures text with fixed-width letters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graphicslib/rect_ops.h"

class TFreetypeFont;
class TPictureIO;

namespace debugkit {

enum TPointerShape { kArrowPointer, kTextPointer };

class TWidgetCanvas {
 public:
  virtual ~TWidgetCanvas() = default;

  // The transform: drawing is moved by the sum of the pushed translations.
  void PushTranslation(float x, float y);
  void PopTranslation();
  float OffsetX() const { return offsetX_; }
  float OffsetY() const { return offsetY_; }

  // Drawing, in the current coordinates.
  virtual void FillRect(const TRectF& rect, int colour, float alpha);
  virtual void DrawText(float x, float y, const std::string& text);
  // The source rectangle of the picture, in its own size, at (0, 0).
  virtual void DrawPicture(TPictureIO& picture, const TRect& source, int tint);

  // The debug font's measures.
  virtual int TextWidth(std::string_view text);
  virtual int LineHeight();
  // Lays out one line at (x, y): one rectangle per character, its line
  // break included (as wide as a blank, after the last character).
  virtual void LayoutLine(int x, int y, std::string_view line, std::vector<TRectF>& rects);
  // The width of the line-number gutter of a block of that many lines.
  int LineNumberGutter(int lineCount);
  // Draws a block of lines at (x, y) with the line-number gutter, down to
  // the bottom limit.
  virtual void DrawLineBlock(int x, int y, int bottom, const std::vector<std::string>& lines);
  // Loads the debug font again at that size, white.
  virtual void SetFontSize(int size);

  // Clips drawing to the rectangle (current coordinates) until DisableScissor.
  virtual void SetScissor(const TRectF& rect);
  virtual void DisableScissor();
  virtual int HostHeight();
  virtual void SetPointer(TPointerShape shape);

 private:
  struct TTranslation {
    float x;
    float y;
  };
  std::vector<TTranslation> translations_;
  float offsetX_ = 0;
  float offsetY_ = 0;
};

// Saves the transform, moves it, and restores it when it goes.
class TTranslationScope {
 public:
  TTranslationScope(TWidgetCanvas& canvas, float x, float y) : canvas_(canvas) { canvas_.PushTranslation(x, y); }
  ~TTranslationScope() { canvas_.PopTranslation(); }
  TTranslationScope(const TTranslationScope&) = delete;
  TTranslationScope& operator=(const TTranslationScope&) = delete;

 private:
  TWidgetCanvas& canvas_;
};

// The canvas in use; the standard one unless one was installed.
TWidgetCanvas& WidgetCanvas();
// Installs a canvas that outlives its use (null restores the standard one);
// answers the one installed before.
TWidgetCanvas* SetWidgetCanvas(TWidgetCanvas* canvas);

// The process-wide debug font, loaded by the host; the file it reloads from
// when its size changes ("consolas.ttf" until the host names another).
TFreetypeFont& DebugFont();
void SetDebugFontFile(const std::string& path);
const std::string& DebugFontFile();

// The scissor box (x, y from the window's bottom, width, height) of a
// rectangle at that offset in a host window of that height.
TRect WindowScissor(const TRectF& rect, float offsetX, float offsetY, int hostHeight);

// Whether the rectangle holds the point, its edges included.
bool Contains(const TRectF& rect, float x, float y);
// Grows the rectangle just enough to hold the point.
void Extend(TRectF& rect, float x, float y);

}  // namespace debugkit
