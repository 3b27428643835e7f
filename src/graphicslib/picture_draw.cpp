// Drawing of pictures: where a picture lands in the view for the current
// paint control's scroll and offset (with parallax), clipping to the view,
// and hit tests.
#include <cmath>

#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/hit_mask.h"
#include "graphicslib/paint_control.h"
#include "graphicslib/picture.h"
#include "graphicslib/sprite_texture.h"

namespace {
// What the current paint control gives every picture draw.
struct TViewPlacement {
  // Where the paint control's area starts; it is added to each picture's position and to the clip
  // origin.
  int offsetX = 0, offsetY = 0;
  // The control's scroll; pictures take a percentage of it as parallax.
  int scrollX = 0, scrollY = 0;
  int viewWidth = 0, viewHeight = 0;
};

// When there is neither a paint control nor a renderer, every field stays zero.
TViewPlacement CurrentPlacement() {
  TViewPlacement placement;
  if (const TPaintControl* control = TPaintControl::GetCurrent()) {
    const TPoint offset = control->GetOffset();
    const TPoint scroll = control->GetScrollPosition();
    const TSize view = control->GetViewSize();
    placement = {offset.x, offset.y, scroll.x, scroll.y, view.width, view.height};
  } else if (const TGraphicsInterface* renderer = GetGraphics()) {
    // Nothing painted yet: the whole render area, unscrolled.
    placement.viewWidth = renderer->GetRenderWidth();
    placement.viewHeight = renderer->GetRenderHeight();
  }
  return placement;
}

// Cuts toward zero rather than flooring, so -0.5 becomes 0.
int Trunc(float value) { return static_cast<int>(value); }
}  // namespace

void TPictureIO::ComputeDrawRects(TRect& source, TRectF& dest) { ComputeRectsFor(GetWidth(), GetHeight(), source, dest); }

void TPictureIO::ComputeRectsFor(int width, int height, TRect& source, TRectF& dest) {
  source = {};
  dest = {};
  const TViewPlacement v = CurrentPlacement();
  const float scale = GetScale();
  const TPoint position = GetPosition();
  // The scroll is scaled by the picture's percentage, and integer division truncates. For example,
  // offset 0, factor 50, scroll 200 and position 300 give 0 - 100 + 300 = 200.
  const int x0 = v.offsetX - (scrollFactorX_ * v.scrollX) / 100 + position.x;
  const int y0 = v.offsetY - (scrollFactorY_ * v.scrollY) / 100 + position.y;
  // The scale is a percentage, so width 64 at scale 150 spans 96.0 pixels.
  const float w0 = static_cast<float>(width) * scale / 100.0f;
  const float h0 = static_cast<float>(height) * scale / 100.0f;
  // This is stored before the scale check and the clipping, so it holds the unclipped place even
  // for pictures that are off view or have no scale.
  lastDrawRect_ = {x0, y0, Trunc(w0), Trunc(h0)};
  // A scale of 0 or less shows nothing and must not divide below.
  if (!(scale > 0)) return;

  const int clipX = v.offsetX + v.scrollX;
  const int clipY = v.offsetY + v.scrollY;
  TRect met;
  // When nothing overlaps, source and dest stay empty, and DrawWith skips empty rectangles.
  if (!IntersectRect(met, {clipX, clipY, v.viewWidth, v.viewHeight}, lastDrawRect_)) return;

  const float cx = std::max(static_cast<float>(x0), static_cast<float>(clipX));
  const float cy = std::max(static_cast<float>(y0), static_cast<float>(clipY));
  const float right = std::min(static_cast<float>(Trunc(x0 + w0 - 1)), static_cast<float>(clipX + v.viewWidth - 1));
  const float bottom =
      std::min(static_cast<float>(Trunc(y0 + h0 - 1)), static_cast<float>(clipY + v.viewHeight - 1));
  float cw = right - cx + 1;
  float ch = bottom - cy + 1;
  if (cw <= 0 || ch <= 0) cw = ch = 0;

  // This maps view pixels back to picture pixels; scale 200 gives 0.5.
  const float back = 100.0f / scale;
  source.x = Trunc((cx - x0) * back);
  source.y = Trunc((cy - y0) * back);
  // The width comes from the right edge trimmed off, mapped back. For example, width 100, scale
  // 100, x0 0 and a 50-wide view starting at 0 give cw 50. Then Trunc(99 - (99 - 49)) - 0 + 1 =
  // 50.
  source.width = Trunc(width - 1 - ((x0 + w0 - 1) - (cx + cw - 1)) * back) - source.x + 1;
  source.height = Trunc(height - 1 - ((y0 + h0 - 1) - (cy + ch - 1)) * back) - source.y + 1;
  // A mirrored picture shows its visible part from the opposite side. With width 100, source x 0
  // and width 50 becomes x 50.
  if (IsMirrored()) source.x = width - source.x - source.width;
  // Taking the scroll off turns clip coordinates back into render coordinates.
  dest = {cx - v.scrollX, cy - v.scrollY, cw, ch};
}

void TPictureIO::DrawWith(const TRect& source, const TRectF& dest, float alpha, int tint) {
  // A picture outside the view has empty rectangles: nothing to send.
  if (dest.width <= 0 || dest.height <= 0) return;
  if (TGraphicsInterface* renderer = GetGraphics())
    renderer->DrawSprite(texture_, source, dest, alpha, IsMirrored(), tint, -1);
}

void TPictureIO::Draw(float alpha, int tint) {
  if (!EnsureLoaded()) return;
  TRect source;
  TRectF dest;
  ComputeDrawRects(source, dest);
  DrawWith(source, dest, alpha, tint);
}

// Position, scale, scroll and clipping are all ignored here: the whole picture is stretched onto
// the given rectangle.
void TPictureIO::DrawInRect(const TRect& rect, float alpha, int tint) {
  if (!EnsureLoaded()) return;
  const TRect source{0, 0, GetWidth(), GetHeight()};
  const TRectF dest{static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
                    static_cast<float>(rect.height)};
  DrawWith(source, dest, alpha, tint);
}

// The rectangles are computed as if the picture were only part-sized and then shifted into the
// part. So part {10, 20, 30, 40} unclipped reads source {10, 20, 30, 40}, and mirroring reflects
// within the part's width.
void TPictureIO::DrawPart(const TRect& part, float alpha, int tint) {
  if (!EnsureLoaded()) return;
  TRect source;
  TRectF dest;
  ComputeRectsFor(part.width, part.height, source, dest);
  source.x += part.x;
  source.y += part.y;
  DrawWith(source, dest, alpha, tint);
}

void TPictureIO::DrawLightmapped(float alpha, TSpriteTexture* lightMap) {
  if (!EnsureLoaded()) return;
  TRect source;
  TRectF dest;
  ComputeDrawRects(source, dest);
  // This path bypasses DrawWith, so it repeats DrawWith's check for an empty destination.
  if (dest.width <= 0 || dest.height <= 0) return;
  if (TGraphicsInterface* renderer = GetGraphics())
    renderer->DrawSpriteLightmapped(texture_, source, dest, alpha, IsMirrored(), lightMap, {0, 0});
}

bool TPictureIO::HitTest(int x, int y) const {
  if (!texture_ || !texture_->GetHitMask()) return false;
  return texture_->GetHitMask()->IsTransparent(x, y);
}
