// The standard canvas: fills and pictures through the renderer, text in the
// debug font, the scissor test and the pointer of the host window.
#include "ksplayer/debug/widgets/widgetCanvas.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>

#include "graphicslib/freetypeFont.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/picture.h"

namespace debugkit {

namespace {

// While null, WidgetCanvas answers the standard canvas.
TWidgetCanvas* installedCanvas = nullptr;
std::string debugFontFile = "consolas.ttf";

// The font renders this many pixels above the baseline into a character's box.
constexpr int kBoxAboveBaseline = 14;

}  // namespace

// Each translation is kept so that PopTranslation subtracts exactly what was added: pushing (10,5)
// then (3,2) gives an offset of (13,7), and one pop returns it to (10,5).
void TWidgetCanvas::PushTranslation(float x, float y) {
  translations_.push_back({x, y});
  offsetX_ += x;
  offsetY_ += y;
}

void TWidgetCanvas::PopTranslation() {
  // A pop with nothing pushed changes nothing.
  if (translations_.empty()) return;
  offsetX_ -= translations_.back().x;
  offsetY_ -= translations_.back().y;
  translations_.pop_back();
}

void TWidgetCanvas::FillRect(const TRectF& rect, int colour, float alpha) {
  // Without a renderer nothing is drawn; the offset is added before each coordinate is truncated
  // to an int.
  if (TGraphicsInterface* renderer = GetGraphics())
    renderer->FillRect({static_cast<int>(rect.x + offsetX_), static_cast<int>(rect.y + offsetY_),
                        static_cast<int>(rect.width), static_cast<int>(rect.height)},
                       colour, alpha);
}

void TWidgetCanvas::DrawText(float x, float y, const std::string& text) {
  DebugFont().DrawString(static_cast<int>(x + offsetX_), static_cast<int>(y + offsetY_), text, 100, nullptr, true);
}

void TWidgetCanvas::DrawPicture(TPictureIO& picture, const TRect& source, int tint) {
  TGraphicsInterface* renderer = GetGraphics();
  // Nothing is drawn when there is no renderer or the picture cannot be loaded; the destination is
  // the current origin, at the source's size.
  if (!renderer || !picture.EnsureLoaded()) return;
  renderer->DrawSprite(picture.GetSpriteTexture(), source,
                       {offsetX_, offsetY_, static_cast<float>(source.width), static_cast<float>(source.height)}, 1.0f,
                       false, tint, -1);
}

int TWidgetCanvas::TextWidth(std::string_view text) { return DebugFont().StringWidth(text); }

int TWidgetCanvas::LineHeight() { return DebugFont().GetLineHeight(); }

void TWidgetCanvas::LayoutLine(int x, int y, std::string_view line, std::vector<TRectF>& rects) {
  // A trailing line break is taken off before layout and given its own rectangle at the end.
  const bool hasBreak = !line.empty() && line.back() == '\n';
  if (hasBreak) line.remove_suffix(1);
  TFreetypeFont& font = DebugFont();
  std::vector<TRect> boxes;
  font.DrawText(x, y, line, 100, &boxes, false);
  int penX = x;
  // This is the top used when the line has no characters; otherwise the top and pen position come
  // from the last character's box.
  int top = y + font.GetLineHeight() - kBoxAboveBaseline;
  for (const TRect& box : boxes) {
    rects.push_back({static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
                     static_cast<float>(box.height)});
    penX = box.x + box.width;
    top = box.y;
  }
  if (hasBreak)
    rects.push_back({static_cast<float>(penX), static_cast<float>(top), static_cast<float>(font.Advance(' ')),
                     static_cast<float>(font.GetLineHeight())});
}

int TWidgetCanvas::LineNumberGutter(int lineCount) {
  std::string digits = "00";
  // The gutter is never narrower than two digits; one digit is added for each power of ten up to
  // lineCount, so 99 lines give "00", 100 give "000" and 1000 give "0000".
  for (long long power = 100; power <= lineCount; power *= 10) digits += '0';
  return TextWidth(digits);
}

void TWidgetCanvas::DrawLineBlock(int x, int y, int bottom, const std::vector<std::string>& lines) {
  // The offset is added to the bottom limit as well as to x and y, so all three are in the same
  // window coordinates.
  DebugFont().DrawTextWithLineNumbers(x + static_cast<int>(offsetX_), y + static_cast<int>(offsetY_),
                                      bottom + static_cast<int>(offsetY_), lines, static_cast<int>(lines.size()),
                                      nullptr, true);
}

void TWidgetCanvas::SetFontSize(int size) {
  DebugFont().Load(debugFontFile, static_cast<float>(size), 0xFFFFFF, false, 0, 0, false, {});
}

void TWidgetCanvas::SetScissor(const TRectF& rect) {
  // glScissor counts y from the window's bottom, so the rectangle is flipped using the host
  // window's height.
  const TRect box = WindowScissor(rect, offsetX_, offsetY_, HostHeight());
  glScissor(box.x, box.y, box.width, box.height);
  glEnable(GL_SCISSOR_TEST);
}

void TWidgetCanvas::DisableScissor() { glDisable(GL_SCISSOR_TEST); }

int TWidgetCanvas::HostHeight() {
  int width = 0, height = 0;
  // The height is 0 when there is no current GL window.
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GetWindowSize(window, &width, &height);
  return height;
}

void TWidgetCanvas::SetPointer(TPointerShape shape) {
  // Both cursors are created once, on the first call, and reused afterwards; if creation returned
  // null, the pointer is left as it was.
  static SDL_Cursor* const arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  static SDL_Cursor* const text = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
  SDL_Cursor* cursor = shape == kTextPointer ? text : arrow;
  if (cursor) SDL_SetCursor(cursor);
}

TWidgetCanvas& WidgetCanvas() {
  static TWidgetCanvas standard;
  // An installed canvas takes precedence over the standard one.
  return installedCanvas ? *installedCanvas : standard;
}

TWidgetCanvas* SetWidgetCanvas(TWidgetCanvas* canvas) {
  // The previous canvas is returned so that the caller can reinstall it later.
  TWidgetCanvas* previous = installedCanvas;
  installedCanvas = canvas;
  return previous;
}

TFreetypeFont& DebugFont() {
  static TFreetypeFont font;
  return font;
}

void SetDebugFontFile(const std::string& path) { debugFontFile = path; }
const std::string& DebugFontFile() { return debugFontFile; }

TRect WindowScissor(const TRectF& rect, float offsetX, float offsetY, int hostHeight) {
  const int height = static_cast<int>(rect.height);
  // In a window 600 high, a rectangle at y 100 that is 50 high, with no offset, gives a box
  // starting at 600-50-100 = 450.
  return {static_cast<int>(rect.x + offsetX), hostHeight - height - static_cast<int>(rect.y + offsetY),
          static_cast<int>(rect.width), height};
}

bool Contains(const TRectF& rect, float x, float y) {
  // The edges count as inside: a rectangle at x 0 that is 10 wide holds x 10.
  return rect.x <= x && x <= rect.x + rect.width && rect.y <= y && y <= rect.y + rect.height;
}

void Extend(TRectF& rect, float x, float y) {
  // The far edges are taken before x and y move, so the old right and bottom are kept: (5,5,10,10)
  // extended to (0,20) becomes (0,5,15,15).
  const float right = std::max(rect.x + rect.width, x);
  const float bottom = std::max(rect.y + rect.height, y);
  rect.x = std::min(rect.x, x);
  rect.y = std::min(rect.y, y);
  rect.width = right - rect.x;
  rect.height = bottom - rect.y;
}

}  // namespace debugkit
