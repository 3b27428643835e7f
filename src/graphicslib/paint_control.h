// Base of every screen control (scene, interfaces, cursor, loading screen,
// master control): visibility, scroll position and bounds, where the control
// sits on the screen and how large its content and visible window are. One
// control at a time is the current paint control; every picture draw takes
// its scroll, offset and view size.
#pragma once

#include "baselib/geometry.h"

class TPaintControl {
 public:
  TPaintControl() = default;
  virtual ~TPaintControl();
  TPaintControl(const TPaintControl&) = delete;
  TPaintControl& operator=(const TPaintControl&) = delete;

  virtual void Paint() {}

  void SetCurrent();
  // The control pictures are drawn for; none at start and after it is destroyed.
  static TPaintControl* GetCurrent();

  void InitSize(int width, int height);
  void SetScrollX(float x);
  void SetScrollY(float y);
  // Stored as given, without clamping; the next bounds change clamps it.
  void SetScrollPosition(const TPoint& position);
  TPoint GetScrollPosition() const { return {scrollX_, scrollY_}; }
  void GetScrollPositionF(double& x, double& y) const {
    x = exactScrollX_;
    y = exactScrollY_;
  }
  void SetScrollBounds(const TRect& bounds, int width, int height);
  void ResetScrollBounds(int width, int height);
  TRect GetScrollBounds() const { return bounds_; }

  void SetOffset(int x, int y) {
    offsetX_ = x;
    offsetY_ = y;
  }
  TPoint GetOffset() const { return {offsetX_, offsetY_}; }
  void SetViewSize(int width, int height) {
    viewWidth_ = width;
    viewHeight_ = height;
  }
  TSize GetViewSize() const { return {viewWidth_, viewHeight_}; }
  int GetWidth() const { return contentWidth_; }
  int GetHeight() const { return contentHeight_; }

  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool IsEdgeScrollEnabled() const { return edgeScroll_; }
  void SetEdgeScrollEnabled(bool enabled) { edgeScroll_ = enabled; }

  // A screen point in this control's content coordinates.
  TPoint ScreenToView(const TPoint& p) const { return {p.x + scrollX_ - offsetX_, p.y + scrollY_ - offsetY_}; }
  // A point of this control's content on the screen: where its pictures go.
  TPoint ViewToScreen(const TPoint& p) const { return {p.x - scrollX_ + offsetX_, p.y - scrollY_ + offsetY_}; }

 private:
  bool visible_ = true;
  bool edgeScroll_ = false;
  double exactScrollX_ = 0;
  double exactScrollY_ = 0;
  int scrollX_ = 0;
  int scrollY_ = 0;
  int offsetX_ = 0;
  int offsetY_ = 0;
  int contentWidth_ = 0;
  int contentHeight_ = 0;
  TRect bounds_;
  int viewWidth_ = 0;
  int viewHeight_ = 0;
};
