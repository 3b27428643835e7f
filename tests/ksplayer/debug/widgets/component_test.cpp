// The widget kit's components: handlers, pointer and focus dispatch through
// containers, and what each class draws.
#include "ksplayer/debug/widgets/component.h"

#include <gtest/gtest.h>

#include "ksplayer/debug/widgets/bars.h"
#include "ksplayer/debug/widgets/bitmap.h"
#include "ksplayer/debug/widgets/tabBar.h"
#include "ksplayer/debug/widgets/treeView.h"
#include "ksplayer/debug/widgets/viewport.h"
#include "ksplayer/debug/widgets/widgetExtras.h"
#include "recordingCanvas.h"

namespace {

using namespace debugkit;
using TCalls = std::vector<std::string>;

// A component that writes down the events it gets.
class TProbe : public Component {
 public:
  // The log is held by reference, so it must outlive the probe; each test declares its log before
  // its probes.
  explicit TProbe(std::string name, TCalls& log) : name_(std::move(name)), log_(log) {}
  // Records the kind and the position as this probe receives them, so the log shows how a
  // container moved the point, e.g. root's 60,70 reaching b (placed at 50,50) as 10,20.
  void HandleEvent(TWidgetEvent& event) override {
    log_.push_back(name_ + " " + std::to_string(event.kind) + " " + std::to_string(event.x) + "," +
                   std::to_string(event.y));
  }

 private:
  std::string name_;
  TCalls& log_;
};

// A container of placed children, without a sizer.
class TPlainContainer : public Container {
 public:
  // Installs a sizer but overrides Layout with nothing, so the places given to Place are never
  // recomputed.
  TPlainContainer() { SetSizer(&sizer_); }
  void Place(Component* child, float x, float y, float width, float height) {
    AddChild(child);
    // Set after AddChild; since Layout does nothing, these values are what dispatch and drawing
    // use.
    child->x = x, child->y = y, child->width = width, child->height = height;
  }
  void Layout() override {}  // keeps the places given

 private:
  AlignSizer sizer_;
};

TWidgetEvent At(int kind, int x, int y) {
  TWidgetEvent event(kind);
  event.x = x;
  event.y = y;
  return event;
}

// Handlers run in the order they were added, and a kEveryKind handler runs for each event; the log
// shows the motion kind as 12 and the button-down kind as 5.
TEST(WidgetComponent, HandlersRunInOrderForTheirKindOrEveryKind) {
  Component component;
  TCalls calls;
  component.AddHandler(TWidgetEvent::kMotion, [&](TWidgetEvent&) { calls.push_back("motion"); });
  component.AddHandler(Component::kEveryKind, [&](TWidgetEvent& e) { calls.push_back("any " + std::to_string(e.kind)); });
  component.AddHandler(TWidgetEvent::kButtonDown, [&](TWidgetEvent&) { calls.push_back("down"); });
  TWidgetEvent motion(TWidgetEvent::kMotion), down(TWidgetEvent::kButtonDown);
  component.SendEvent(motion);
  component.SendEvent(down);
  EXPECT_EQ(calls, (TCalls{"motion", "any 12", "any 5", "down"}));
}

TEST(WidgetComponent, MotionHoversTheChildrenUnderThePointer) {
  TCalls log;
  TPlainContainer root;
  TProbe a("a", log), b("b", log), c("c", log);
  root.Place(&a, 0, 0, 100, 100);
  root.Place(&b, 50, 50, 100, 100);  // overlaps a
  root.Place(&c, 300, 0, 10, 10);
  TWidgetEvent motion = At(TWidgetEvent::kMotion, 60, 70);
  root.SendEvent(motion);
  // Both get the motion; the later one ends hovered.
  EXPECT_EQ(log, (TCalls{"a 13 0,0", "a 12 60,70", "a 14 0,0", "b 13 0,0", "b 12 10,20"}));
  EXPECT_EQ(root.GetHovered(), &b);
  EXPECT_TRUE(b.IsHovered());
  EXPECT_EQ(motion.x, 60);  // the position comes back unchanged

  // Over no child nothing changes; a click goes to the hovered child.
  log.clear();
  TWidgetEvent away = At(TWidgetEvent::kMotion, 200, 200);
  root.SendEvent(away);
  // The click reaches b although it lies outside it, moved by b's place: 200-50, 200-50 = 150,150.
  TWidgetEvent click = At(TWidgetEvent::kButtonDown, 200, 200);
  root.SendEvent(click);
  // The wheel's position reaches b unmoved: 1,2 in, 1,2 out.
  TWidgetEvent wheel = At(TWidgetEvent::kWheelUp, 1, 2);
  root.SendEvent(wheel);
  EXPECT_EQ(log, (TCalls{"b 5 150,150", "b 16 1,2"}));
  // Leaving forgets the hovered child without telling it.
  log.clear();
  TWidgetEvent leave(TWidgetEvent::kLeave);
  root.SendEvent(leave);
  EXPECT_EQ(root.GetHovered(), nullptr);
  EXPECT_TRUE(log.empty());
}

TEST(WidgetComponent, FocusRequestsClimbToTheRootAndKeysFollowThem) {
  TCalls log;
  TPlainContainer root, middle;
  TProbe leaf("leaf", log), other("other", log);
  root.Place(&middle, 0, 0, 100, 100);
  root.Place(&other, 100, 0, 100, 100);
  middle.Place(&leaf, 0, 0, 10, 10);
  // With other focused, root's focus is other; leaf's request below then makes middle focus leaf
  // and root focus middle, and other is told it lost focus.
  other.RequestFocus();
  EXPECT_EQ(root.GetFocused(), &other);
  leaf.RequestFocus();
  EXPECT_EQ(middle.GetFocused(), &leaf);
  EXPECT_EQ(root.GetFocused(), &middle);
  EXPECT_TRUE(leaf.IsFocused());
  EXPECT_EQ(log, TCalls{"other 1 0,0"});  // the one that lost it was told

  log.clear();
  TWidgetEvent key(TWidgetEvent::kKeyDown);
  key.keyCode = 'x';
  // The key follows the focus chain root, middle, leaf, where it is logged as kind 2.
  root.SendEvent(key);
  TWidgetEvent lost(TWidgetEvent::kFocusLost);
  // Focus lost sent to root clears the focus at every level down and reaches leaf as kind 1.
  root.SendEvent(lost);
  EXPECT_EQ(log, (TCalls{"leaf 2 0,0", "leaf 1 0,0"}));
  EXPECT_EQ(root.GetFocused(), nullptr);
  EXPECT_EQ(middle.GetFocused(), nullptr);
}

TEST(WidgetComponent, ClassesDrawInTheirContainersCoordinates) {
  TRecordingCanvas canvas;
  TPlainContainer root;
  Bar leftBar, rightBar;
  StatusBar status;
  TabBar tabs;
  TabButton lua("Lua", 0x203040), log("Log", 0x102030);
  root.Place(&leftBar, 0, 0, 25, 200);
  root.Place(&rightBar, 300, 0, 25, 200);
  root.Place(&status, 25, 181, 275, 19);
  root.Place(&tabs, 25, 0, 275, 20);
  // Each label is three letters, 24 pixels, so each button is 44 wide: Lua covers 25 to 69 and Log
  // 69 to 113, their texts 5 in and 1 down.
  tabs.AddTab(&lua);
  tabs.AddTab(&log);
  // Sizing the bar after adding the tabs lays the buttons out.
  tabs.SetSize(275, 20);
  TWidgetEvent overStatus = At(TWidgetEvent::kMotion, 30, 190);
  root.SendEvent(overStatus);
  root.Draw();
  EXPECT_EQ(canvas.calls, (TCalls{
                              "fill (0,0,25,200) 323232 0.50",
                              "fill (25,0,1,200) 000000 1",
                              "fill (300,0,25,200) 323232 1",
                              "fill (300,0,1,200) 7D7D7D 1",
                              "fill (25,181,275,1) 323232 1",
                              "fill (25,182,275,1) 7D7D7D 1",
                              "fill (25,183,275,17) 9A9A9A 1",
                              "text 27,183 Unnuetze Statusbar",
                              "fill (25,0,44,20) 203040 1",
                              "text 30,1 Lua",
                              "fill (69,0,44,20) 102030 1",
                              "text 74,1 Log",
                              "fill (25,17,275,3) 203040 1",
                          }));
  // A tab under the pointer lights up by 0x011111.
  canvas.calls.clear();
  // In the tab bar's coordinates the point is 55,5, inside Log; its fill becomes 0x102030 +
  // 0x011111 = 0x113141.
  TWidgetEvent overLog = At(TWidgetEvent::kMotion, 80, 5);
  root.SendEvent(overLog);
  // Drawn alone, the bar uses its own coordinates, so Log's fill starts at 44, not 69.
  tabs.Draw();
  EXPECT_EQ(canvas.Calls("fill")[1], "fill (44,0,44,20) 113141 1");
}

TEST(WidgetComponent, TabButtonsFitTheirLabel) {
  TRecordingCanvas canvas;
  TabButton button("Trace", 0x404040);  // five letters: 40 pixels
  // The 40-pixel label plus 20.
  EXPECT_EQ(button.minWidth, 60);
  EXPECT_EQ(button.maxWidth, 100);
  TabBar bar;
  bar.AddTab(&button);
  // Joining a tab bar caps the maximum at the minimum, so a 500-wide bar still gives it 60.
  EXPECT_EQ(button.maxWidth, 60);
  bar.SetSize(500, 20);
  EXPECT_EQ(button.width, 60);
  TabBar empty;
  empty.SetSize(100, 20);
  canvas.calls.clear();
  empty.Draw();
  EXPECT_TRUE(canvas.calls.empty());  // no tab, no strip
}

TEST(WidgetComponent, TreeViewHighlightsTheRowUnderThePointer) {
  TRecordingCanvas canvas;
  TTreeItem scripts{"Scripts", {}}, start{"start.lua", {}}, door{"door.lua", {}}, objects{"Objects", {}};
  scripts.children = {&start, &door};
  TreeView tree;
  tree.width = 120;
  tree.height = 100;
  tree.AddItem(&scripts);
  tree.AddItem(&objects);
  // Rows are 16 high and listed depth first: Scripts, start.lua, door.lua, Objects; y 35 falls in
  // row 2, door.lua, and each level indents the text by 15.
  TWidgetEvent motion = At(TWidgetEvent::kMotion, 5, 2 * 16 + 3);  // the third row
  tree.SendEvent(motion);
  EXPECT_EQ(tree.GetHighlighted(), &door);
  tree.Draw();
  EXPECT_EQ(canvas.calls, (TCalls{"fill (0,0,120,100) 323232 1", "text 15,0 Scripts", "text 30,16 start.lua",
                                  "fill (0,32,120,16) 525252 1", "text 30,32 door.lua", "text 15,48 Objects"}));
  // y 64 lies below the last row (48 to 64), so nothing is highlighted and door's flag is cleared.
  TWidgetEvent below = At(TWidgetEvent::kMotion, 5, 4 * 16);
  tree.SendEvent(below);
  EXPECT_EQ(tree.GetHighlighted(), nullptr);
  EXPECT_FALSE(door.highlighted);
}

TEST(WidgetComponent, BitmapAndViewportDrawAtTheirPlace) {
  TRecordingCanvas canvas;
  TPlainContainer root;
  Bitmap picture("icons.png", 16, 0, 16, 16);
  Viewport view;
  // The bitmap's limits come from its 16x16 source.
  EXPECT_EQ(picture.maxWidth, 16);
  EXPECT_EQ(picture.minHeight, 16);
  root.Place(&picture, 4, 4, 16, 16);
  root.Place(&view, 40, 10, 200, 100);
  int drawn = 0;
  // Counts only calls made with the viewport as placed, so drawn being 1 shows one call during
  // root's draw, between its scissor and its release.
  view.SetDrawCallback([&](Viewport& v) { drawn += v.width == 200; });
  root.Draw();
  TWidgetEvent over = At(TWidgetEvent::kMotion, 10, 10);
  root.SendEvent(over);
  // Once the pointer is over it, the picture drawn alone sits at its own origin with tint FFFFFF
  // instead of 999999.
  picture.Draw();
  EXPECT_EQ(canvas.calls, (TCalls{"picture at 4,4 source 16,0,16,16 tint 999999", "scissor (40,10,200,100)",
                                  "no scissor", "picture at 0,0 source 16,0,16,16 tint FFFFFF"}));
  EXPECT_EQ(drawn, 1);
  // The scissor box counts its rows from the window's bottom.
  const TRect box = WindowScissor({0, 0, 200, 100}, 40, 10, 600);
  EXPECT_EQ(box.x, 40);
  EXPECT_EQ(box.y, 490);
  EXPECT_EQ(box.height, 100);
}

TEST(WidgetComponent, TweenMovesLinearlyAndEnds) {
  // The steps show a start at 1000 lasting 200 from 10 to 30: at 1150 the value is 10 + 20 * 150 /
  // 200 = 25; 1200 still reports a step, 1201 reports the end and the value stays at 30.
  TTween tween{1000, 200, 10, 30};
  EXPECT_TRUE(tween.Step(1000));
  EXPECT_DOUBLE_EQ(tween.value, 10);
  EXPECT_TRUE(tween.Step(1150));
  EXPECT_DOUBLE_EQ(tween.value, 25);
  EXPECT_TRUE(tween.Step(1200));
  EXPECT_FALSE(tween.Step(1201));
  EXPECT_DOUBLE_EQ(tween.value, 30);
  TRectF area{10, 10, 0, 0};
  // Growing an empty box at 10,10 to take 4,30 gives x 4 to 10 and y 10 to 30; the box contains
  // its far corner 10,30 but not 10.5.
  Extend(area, 4, 30);
  EXPECT_EQ(area, (TRectF{4, 10, 6, 20}));
  EXPECT_TRUE(Contains(area, 10, 30));
  EXPECT_FALSE(Contains(area, 10.5f, 30));
}

}  // namespace
