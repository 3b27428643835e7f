// Handlers, focus and the container's event dispatch and drawing.
#include "ksplayer/debug/widgets/component.h"

#include "ksplayer/debug/widgets/alignSizer.h"
#include "ksplayer/debug/widgets/widgetCanvas.h"

namespace debugkit {

namespace {

// Sends a pointer event to a child with the position made relative to it;
// the position is the caller's again afterwards.
void SendRelative(Component& child, TWidgetEvent& event) {
  // Offsets are truncated because event positions are ints: a child at x 10.7 sees a click at x 25
  // as 15. The same dx and dy are added back, so DispatchMotion can pass the event on to further
  // children.
  const int dx = static_cast<int>(child.x), dy = static_cast<int>(child.y);
  event.x -= dx;
  event.y -= dy;
  child.SendEvent(event);
  event.x += dx;
  event.y += dy;
}

}  // namespace

void Component::HandleEvent(TWidgetEvent& event) {
  // Index loop: a handler may add handlers.
  for (size_t i = 0; i < handlers_.size(); ++i)
    if (handlers_[i].kind == kEveryKind || handlers_[i].kind == event.kind) handlers_[i].handler(event);
}

void Component::RequestFocus() {
  // The root has no parent to ask. A component that already has the focus sends nothing, which
  // spares it a kFocusLost.
  if (!parent_ || parent_->GetFocused() == this) return;
  TWidgetEvent request(TWidgetEvent::kFocusRequest, this);
  parent_->SendEvent(request);
}

bool Component::IsFocused() const { return parent_ && parent_->GetFocused() == this; }

bool Component::IsHovered() const { return parent_ && parent_->GetHovered() == this; }

void Container::Draw() {
  TWidgetCanvas& canvas = WidgetCanvas();
  for (Component* child : children_) {
    // This moves the canvas origin to the child's top left while the child draws, matching
    // Component::Draw's own coordinates.
    TTranslationScope moved(canvas, child->x, child->y);
    child->Draw();
  }
}

void Container::SetSize(float newWidth, float newHeight) {
  width = newWidth;
  height = newHeight;
  // Resizing always lays the children out again at once.
  Layout();
}

void Container::Layout() {
  if (sizer_) sizer_->Layout();
}

void Container::SetSizer(Sizer* sizer) {
  sizer_ = sizer;
  if (sizer_) sizer_->SetOwner(this);
}

void Container::AddChild(Component* child) {
  // The order is the current child count, so the stable sort in Layout keeps the insertion order.
  // Without a sizer the child is never added to children_.
  if (sizer_) sizer_->Add({child, static_cast<int>(children_.size()), Sizer::kBorder, Sizer::kStackAbove});
}

void Container::AddChildAndLayout(Component* child) {
  if (!sizer_) return;
  // Band entries get their height only when the stack row is placed, so a full Layout is run here
  // rather than left to the caller.
  sizer_->Add({child, static_cast<int>(children_.size()), Sizer::kBorder, Sizer::kBandFirst});
  sizer_->Layout();
}

void Container::HandleEvent(TWidgetEvent& event) {
  // The container's own handlers see every event before it is dispatched to a child.
  Component::HandleEvent(event);
  switch (event.kind) {
    case TWidgetEvent::kFocusRequest: {
      // The old holder hears kFocusLost before the new target is stored. A repeated request from
      // the same child sends nothing.
      if (focused_ && focused_ != event.target) {
        TWidgetEvent lost(TWidgetEvent::kFocusLost);
        focused_->SendEvent(lost);
      }
      focused_ = event.target;
      // The request climbs, so every container from here to the root ends with focused_ pointing
      // at the next one down; this is the chain that key events follow.
      if (Container* parent = GetParent()) {
        TWidgetEvent request(TWidgetEvent::kFocusRequest, this);
        parent->SendEvent(request);
      }
      break;
    }
    case TWidgetEvent::kFocusLost:
      // Loss of focus travels down the same chain, and each level forgets its focused child.
      if (focused_) focused_->SendEvent(event);
      focused_ = nullptr;
      break;
    case TWidgetEvent::kKeyDown:
    case TWidgetEvent::kKey3:
    case TWidgetEvent::kKey4:
      if (focused_) focused_->SendEvent(event);
      break;
    case TWidgetEvent::kButtonDown:
    case TWidgetEvent::kButtonUp:
    case TWidgetEvent::kPointer7:
    case TWidgetEvent::kPointer8:
    case TWidgetEvent::kPointer9:
    case TWidgetEvent::kPointer10:
    case TWidgetEvent::kDoubleClick:
      // Buttons go only to the child that the last motion made hovered, with the position made
      // relative to it.
      if (hovered_) SendRelative(*hovered_, event);
      break;
    case TWidgetEvent::kMotion: DispatchMotion(event); break;
    // The hovered child is forgotten without being told it was left.
    case TWidgetEvent::kLeave: hovered_ = nullptr; break;
    case TWidgetEvent::kWheelDown:
    case TWidgetEvent::kWheelUp:
      // Unlike the buttons, wheel events keep the container's coordinates.
      if (hovered_) hovered_->SendEvent(event);
      break;
    default: break;
  }
}

// Every child containing the point receives the motion; with overlapping children, the last one in
// the list ends up as hovered_. If no child contains the point, hovered_ keeps its old value.
void Container::DispatchMotion(TWidgetEvent& event) {
  for (Component* child : children_) {
    if (!Contains(child->GetRect(), static_cast<float>(event.x), static_cast<float>(event.y))) continue;
    // The old child gets kLeave before the new one gets kEnter; neither event carries a position.
    if (hovered_ != child) {
      if (hovered_) {
        TWidgetEvent leave(TWidgetEvent::kLeave);
        hovered_->SendEvent(leave);
      }
      hovered_ = child;
      TWidgetEvent enter(TWidgetEvent::kEnter);
      child->SendEvent(enter);
    }
    SendRelative(*child, event);
  }
}

}  // namespace debugkit
