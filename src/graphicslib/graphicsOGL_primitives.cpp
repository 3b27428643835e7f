// Untextured primitives: filled and outlined rectangles, lines, strips and
// polygons, through pixel centres so one-pixel lines land on whole pixels.
#include <GL/glew.h>

#include "graphicslib/gl_client_state.h"
#include "graphicslib/graphicsOGL.h"

namespace {
// Separates polygons and strips inside one point list.
constexpr int kPolygonBreak = -10000;

struct TColourBytes {
  GLubyte r, g, b, a;
};

// The alpha byte is the low byte of the scaled value, as callers expect.
TColourBytes ColourBytes(int colour, float alpha) {
  // Colour holds red in its low byte, then green, then blue. Alpha 0.5 gives 127 and 1.0 gives
  // 255; values above 1 wrap, so 1.2 gives 306 & 255 = 50.
  return {static_cast<GLubyte>(colour & 255), static_cast<GLubyte>((colour >> 8) & 255),
          static_cast<GLubyte>((colour >> 16) & 255), static_cast<GLubyte>(static_cast<int>(alpha * 255) & 255)};
}

// A point is a break only when both coordinates equal the marker.
bool IsBreak(const TPoint& p) { return p.x == kPolygonBreak && p.y == kPolygonBreak; }
}  // namespace

// Colours come from a per-vertex array, so the current colour is not changed here.
void TGraphicsOGL::FillRectF(float x, float y, float width, float height, int colour, float alpha) {
  SetClientState(false, true, true, false);
  const TColourBytes c = ColourBytes(colour, alpha);
  const GLubyte colours[16] = {c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a};
  const GLfloat vertices[8] = {x, y, x + width, y, x + width, y + height, x, y + height};
  glVertexPointer(2, GL_FLOAT, 0, vertices);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void TGraphicsOGL::FillRect(const TRect& rect, int colour, float alpha) {
  FillRectF(static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
            static_cast<float>(rect.height), colour, alpha);
}

void TGraphicsOGL::DrawRect(const TRect& rect, int colour, float alpha) {
  SetClientState(false, true, false, false);
  const TColourBytes c = ColourBytes(colour, alpha);
  // Corners sit half a pixel inside, so lines run through the edge pixels' centres: x = 10 and
  // width 5 give lines at 10.5 and 14.5, covering pixels 10 to 14.
  const float left = static_cast<float>(rect.x) + 0.5f, top = static_cast<float>(rect.y) + 0.5f;
  const float right = static_cast<float>(rect.x + rect.width) - 0.5f;
  const float bottom = static_cast<float>(rect.y + rect.height) - 0.5f;
  glColor4ub(c.r, c.g, c.b, c.a);
  glBegin(GL_LINE_LOOP);
  glVertex2f(left, top);
  glVertex2f(right, top);
  glVertex2f(right, bottom);
  glVertex2f(left, bottom);
  glEnd();
  glColor4ub(255, 255, 255, 255);
}

void TGraphicsOGL::DrawLine(const TPoint& a, const TPoint& b, int colour, float alpha) {
  DrawOutline({a, b}, colour, alpha, false);
}

void TGraphicsOGL::DrawLineStrip(const std::vector<TPoint>& points, int colour, float alpha) {
  DrawOutline(points, colour, alpha, false);
}

void TGraphicsOGL::DrawPolygon(const std::vector<TPoint>& points, int colour, float alpha) {
  DrawOutline(points, colour, alpha, true);
}

// Each break ends the open strip or loop and the next point starts another, so {A, B, break, C, D}
// closed draws loops A-B and C-D. Leading or repeated breaks and an empty list draw nothing, and
// the colour is put back to opaque white afterwards.
void TGraphicsOGL::DrawOutline(const std::vector<TPoint>& points, int colour, float alpha, bool closed) {
  SetClientState(false, true, false, false);
  const TColourBytes c = ColourBytes(colour, alpha);
  glColor4ub(c.r, c.g, c.b, c.a);
  const GLenum mode = closed ? GL_LINE_LOOP : GL_LINE_STRIP;
  bool open = false;
  for (const TPoint& p : points) {
    if (IsBreak(p)) {
      if (open) glEnd();
      open = false;
      continue;
    }
    if (!open) glBegin(mode);
    open = true;
    glVertex2f(static_cast<float>(p.x) + 0.5f, static_cast<float>(p.y) + 0.5f);
  }
  if (open) glEnd();
  glColor4ub(255, 255, 255, 255);
}

void TGraphicsOGL::SetLineStyle(bool stipple, bool smooth, float width, int stippleFactor, uint16_t stipplePattern) {
  // Queued sprites are drawn first, under the line state they were queued with.
  FlushSprites();
  stipple ? glEnable(GL_LINE_STIPPLE) : glDisable(GL_LINE_STIPPLE);
  smooth ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
  glLineWidth(width);
  // The pattern is set even when stippling is off, so it is ready when stippling is switched on.
  glLineStipple(stippleFactor, stipplePattern);
}
