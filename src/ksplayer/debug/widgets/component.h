// The debug widget kit's tree: a Component is a rectangle in its parent's
// coordinates with limits on its size and handlers for event records; a
// Container holds child components, laid out by its sizer, and passes
// events on to the child that has the focus or lies under the pointer.
//
// The host owns every component and the root, feeds the root event records
// and calls its Draw once per frame. Containers never delete their children.
#pragma once

#include <functional>
#include <vector>

#include "graphicslib/rect_ops.h"

namespace debugkit {

class Component;
class Container;
class Sizer;

// One event as the host fills it; positions in the receiver's coordinates.
struct TWidgetEvent {
  enum TKind : int {
    kFocusRequest = 0,  // target: the component that wants the focus
    kFocusLost = 1,
    kKeyDown = 2,  // 2 to 4: keys, to the focused child
    kKey3 = 3,
    kKey4 = 4,
    kButtonDown = 5,  // 5 to 11: pointer events with a position
    kButtonUp = 6,
    kPointer7 = 7,
    kPointer8 = 8,
    kPointer9 = 9,
    kPointer10 = 10,
    kDoubleClick = 11,
    kMotion = 12,
    kEnter = 13,
    kLeave = 14,
    kWheelDown = 15,
    kWheelUp = 16,
  };
  // Bit of the buttons field while the left button is held.
  static constexpr int kLeftButton = 1;

  explicit TWidgetEvent(int kind) : kind(kind) {}
  TWidgetEvent(int kind, Component* target) : kind(kind), target(target) {}

  int kind;
  Component* target = nullptr;
  int keyCode = 0;
  int modifiers = 0;
  int x = 0;
  int y = 0;
  int wheelDelta = 0;
  int buttons = 0;
};

class Component {
 public:
  // A handler of one event kind, or of every kind (-1).
  using THandler = std::function<void(TWidgetEvent& event)>;
  static constexpr int kEveryKind = -1;

  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Draws in the component's own coordinates (its top left at 0, 0).
  virtual void Draw() {}
  virtual void SetSize(float width, float height) {}
  virtual void Layout() {}
  // Calls the handlers of the event's kind, in the order they were added.
  virtual void HandleEvent(TWidgetEvent& event);
  virtual void SendEvent(TWidgetEvent& event) { HandleEvent(event); }

  void AddHandler(int kind, THandler handler) { handlers_.push_back({kind, std::move(handler)}); }
  // Asks the parent for the focus unless this already has it.
  void RequestFocus();
  bool IsFocused() const;
  bool IsHovered() const;

  TRectF GetRect() const { return {x, y, width, height}; }
  TRectF GetLocalRect() const { return {0, 0, width, height}; }
  Container* GetParent() const { return parent_; }

  // In the parent's coordinates; a maximum of 0 sets no limit.
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  float minWidth = 0;
  float minHeight = 0;
  float maxWidth = 0;
  float maxHeight = 0;

 private:
  friend class Sizer;
  struct THandlerEntry {
    int kind;
    THandler handler;
  };
  std::vector<THandlerEntry> handlers_;
  Container* parent_ = nullptr;
};

class Container : public Component {
 public:
  void Draw() override;
  // Stores the size and lays the children out.
  void SetSize(float width, float height) override;
  void Layout() override;
  // Its handlers, then focus requests climb to the root, keys go to the
  // focused child, pointer events to the child under the pointer.
  void HandleEvent(TWidgetEvent& event) override;

  // Installs a sizer (not owned) and makes this container its owner.
  void SetSizer(Sizer* sizer);
  Sizer* GetSizer() const { return sizer_; }
  // Adds the child to the vertical stack of the sizer.
  void AddChild(Component* child);
  // Adds the child to the horizontal band and lays out again.
  void AddChildAndLayout(Component* child);

  const std::vector<Component*>& GetChildren() const { return children_; }
  Component* GetHovered() const { return hovered_; }
  Component* GetFocused() const { return focused_; }

 private:
  friend class Sizer;
  void DispatchMotion(TWidgetEvent& event);

  Sizer* sizer_ = nullptr;
  std::vector<Component*> children_;
  Component* hovered_ = nullptr;
  Component* focused_ = nullptr;
};

}  // namespace debugkit
