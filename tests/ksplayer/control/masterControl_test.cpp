// The master control without a window: the order of one frame's painting,
// the signals, the routing of mouse events, the script handler registry,
// edge scrolling and the screen quake.
#include "ksplayer/masterControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/random.h"
#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/scriptServices.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/scripting/handlerListLimit.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// A scene that records its paints and where it was scrolled to then.
class TRecordingScene : public TPaintControl {
 public:
  // The scene writes into the control's list of calls, so one list shows the order of both.
  explicit TRecordingScene(std::vector<std::string>& calls) : calls_(calls) {}
  void Paint() override {
    calls_.push_back("scene");
    // Read during the paint, so the quake test can see the shifted scroll that the scene drew
    // with.
    scrollAtPaint = GetScrollPosition();
  }
  TPoint scrollAtPaint;

 private:
  std::vector<std::string>& calls_;
};

// Every painting step and mouse callback only records its name. DrawTexts and DrawDialog return
// the flags a case sets, which decide the steps after them.
class TRecordingControl : public TGameControl {
 public:
  // Returns the embedded game, whose game object holds the scroll distances the edge scrolling
  // reads.
  TKestrovane* GetGameData() override { return &game; }
  void Update() override { calls.push_back("update"); }
  void PaintInterfaces() override { calls.push_back("interfaces"); }
  bool DrawTexts() override {
    calls.push_back("texts");
    return textShown;
  }
  bool DrawDialog() override {
    calls.push_back("dialog");
    return dialogRunning;
  }
  void PaintCursor(bool withActionText) override { calls.push_back(withActionText ? "cursor+text" : "cursor"); }
  void DrawConsole() override { calls.push_back("console"); }
  void OnMouseMove(const TPoint& p) override { calls.push_back("move " + Text(p)); }
  void OnMouseClick(const TPoint& p, int code) override { calls.push_back("click " + std::to_string(code) + " " + Text(p)); }
  void OnLeftHolding(const TPoint& p) override { calls.push_back("holding " + Text(p)); }

  static std::string Text(const TPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

  TKestrovaneGame game;
  std::vector<std::string> calls;
  bool textShown = false;
  bool dialogRunning = false;
};

// The members are built in declaration order, so control exists before scene binds to its list of
// calls. The clock is advanced by hand.
class MasterControl : public ::testing::Test {
 protected:
  TFixedClock clock{1000000};
  TRecordingControl control;
  TRecordingScene scene{control.calls};
};

// The scene is painted whenever one is set, even when it is hidden. Texts and the dialog are drawn
// only for a set, visible scene. A shown text skips the dialog. The cursor gets its action text
// only when neither a text nor a dialog is up.
TEST_F(MasterControl, PaintsOneFrameInItsFixedOrder) {
  struct TCase {
    bool sceneSet, sceneVisible, textShown, dialogRunning;
    std::vector<std::string> calls;
  };
  const std::vector<TCase> cases = {
      {true, true, false, false, {"scene", "interfaces", "texts", "dialog", "cursor+text", "console"}},
      {true, true, false, true, {"scene", "interfaces", "texts", "dialog", "cursor", "console"}},
      // While a text is shown neither the dialog nor the action text is drawn.
      {true, true, true, false, {"scene", "interfaces", "texts", "cursor", "console"}},
      {true, false, false, false, {"scene", "interfaces", "cursor", "console"}},
      {false, true, false, false, {"interfaces", "cursor", "console"}},
  };
  for (const TCase& c : cases) {
    control.calls.clear();
    control.SetScenePaintControl(c.sceneSet ? &scene : nullptr);
    scene.SetVisible(c.sceneVisible);
    control.textShown = c.textShown;
    control.dialogRunning = c.dialogRunning;
    control.Paint(true);
    EXPECT_EQ(control.calls, c.calls);
  }
}

TEST_F(MasterControl, SignalsOfTheGameLoop) {
  control.SetScenePaintControl(&scene);
  // Frame update only updates. Paint interfaces only paints interfaces. Paint draws the whole
  // frame. Draw text and an unknown code do nothing.
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {kSignalFrameUpdate, {"update"}},
      {kSignalPaintInterfaces, {"interfaces"}},
      {kSignalPaint, {"scene", "interfaces", "texts", "dialog", "cursor+text", "console"}},
      {kSignalDrawText, {}},
      {12345, {}},
  };
  for (const auto& [code, calls] : cases) {
    control.calls.clear();
    // Starts at -7 so the test sees that every code, unknown ones too, sets the reply code to 0.
    TSignalMessage reply(-7);
    control.OnSignal(TSignalMessage(code), reply);
    EXPECT_EQ(reply.code, 0) << code;
    EXPECT_EQ(control.calls, calls) << code;
  }
}

TEST_F(MasterControl, MouseEventsReachTheGameByCode) {
  // Left releases, holds, double clicks, right and middle releases and the wheel become click
  // codes 2, 4, 5, 9, 11, 12 and 13; holding has its own call. Presses, a right double click and
  // code 99 reach no game call, yet each still moves the recorded mouse position.
  const std::vector<std::pair<int, std::string>> cases = {
      {eEvtMouseMove, "move 5,6"},       {eEvtMouseLeftButtonHolding, "holding 5,6"},
      {eEvtMouseLeftButtonDoubleClick, "click 2 5,6"}, {eEvtMouseLeftButtonUp, "click 4 5,6"},
      {eEvtMouseLeftButtonHold, "click 5 5,6"},        {eEvtMouseRightButtonUp, "click 9 5,6"},
      {eEvtMouseMiddleButtonUp, "click 11 5,6"},       {eEvtMouseWheelUp, "click 12 5,6"},
      {eEvtMouseWheelDown, "click 13 5,6"},            {eEvtMouseLeftButtonDown, ""},
      {eEvtMouseRightButtonDoubleClick, ""},           {eEvtMouseRightButtonDown, ""},
      {eEvtMouseMiddleButtonDown, ""},                 {99, ""},
  };
  for (const auto& [code, call] : cases) {
    control.calls.clear();
    control.DispatchMouseEvent(code, {5, 6});
    EXPECT_EQ(control.calls, call.empty() ? std::vector<std::string>{} : std::vector<std::string>{call}) << code;
    EXPECT_EQ(control.GetMousePosition(), (TPoint{5, 6}));
  }
}

TEST_F(MasterControl, MouseHandlerRegistryAndRequests) {
  control.AddMouseEventHandler("onClick", {2, 4});
  control.AddMouseEventHandler("onMove", {1});
  // The second registration of a name is dropped, so "onClick" keeps codes 2 and 4.
  control.AddMouseEventHandler("onClick", {9});  // the same name again changes nothing
  ASSERT_EQ(control.GetMouseEventHandlers().size(), 2u);
  EXPECT_EQ(control.GetMouseEventHandlers()[0].codes, (std::vector<int>{2, 4}));
  // Removal reports true only while the name is registered.
  EXPECT_TRUE(control.RemoveMouseEventHandler("onClick"));
  EXPECT_FALSE(control.RemoveMouseEventHandler("onClick"));
  EXPECT_EQ(control.GetMouseEventHandlers()[0].functionName, "onMove");
  // The list holds as many names as a savegame restores, no more.
  for (size_t i = 1; i < kHandlerListLimit; ++i) control.AddMouseEventHandler("h" + std::to_string(i), {1});
  TLogCapture log;
  control.AddMouseEventHandler("one more", {1});
  EXPECT_EQ(control.GetMouseEventHandlers().size(), kHandlerListLimit);
  EXPECT_TRUE(log.HasWarning("The mouseEvent handler 'one more' is not registered: a game registers at most 1000."));

  // The ignore flag is taken once: true after the request, then false again.
  EXPECT_FALSE(control.TakeIgnoreClick());
  control.IgnoreNextClick();
  EXPECT_TRUE(control.TakeIgnoreClick());
  EXPECT_FALSE(control.TakeIgnoreClick());
  EXPECT_FALSE(control.IsQuitRequested());
  control.RequestQuit();
  EXPECT_TRUE(control.IsQuitRequested());
}

// A script host that notes each function call with its arguments where the
// game control notes its calls, so the order of both shows.
class TNotingScripts : public TScriptServices {
 public:
  // Installs itself as the script host and keeps the one before it, which the destructor puts
  // back, so the host is replaced only for the test's scope.
  explicit TNotingScripts(std::vector<std::string>& calls) : calls_(calls), previous_(SetScriptServices(this)) {}
  ~TNotingScripts() override { SetScriptServices(previous_); }
  bool DoString(const std::string&, const std::string&) override { return false; }
  void SetGlobalObject(const std::string&, const TObjectHandle&) override {}
  void CallEventHandler(const std::string&, const TObjectHandle*) override {}
  bool ExecuteFunction(const std::string& name, const std::vector<TArgValue>& arguments,
                       std::vector<TArgValue>& results) override {
    std::string call = name;
    // Only a call with exactly an int and a point is written with its arguments; any other call is
    // noted by name alone.
    if (arguments.size() == 2 && arguments[0].GetKind() == kArgInt && arguments[1].GetKind() == kArgPoint)
      call += " " + std::to_string(arguments[0].GetInt()) + " " + TRecordingControl::Text(arguments[1].GetPoint());
    calls_.push_back(call);
    return true;
  }

 private:
  std::vector<std::string>& calls_;
  TScriptServices* previous_;
};

// Every handler whose codes hold the event's code is called, in registration order, before the
// game's own click. A left release matches both "onClick" and "onRelease". A double click matches
// only "onClick".
TEST_F(MasterControl, ScriptMouseHandlersRunFirstInTheirOrderWithCodeAndPosition) {
  TNotingScripts scripts(control.calls);
  control.AddMouseEventHandler("onClick", {2, 4});
  control.AddMouseEventHandler("onRelease", {4});
  control.AddMouseEventHandler("onPress", {3});
  control.DispatchMouseEvent(eEvtMouseLeftButtonUp, {7, 8});
  EXPECT_EQ(control.calls, (std::vector<std::string>{"onClick 4 7,8", "onRelease 4 7,8", "click 4 7,8"}));
  control.calls.clear();
  control.DispatchMouseEvent(eEvtMouseLeftButtonDoubleClick, {7, 8});
  EXPECT_EQ(control.calls, (std::vector<std::string>{"onClick 2 7,8", "click 2 7,8"}));
  control.calls.clear();
  // A press reaches the scripts only.
  control.DispatchMouseEvent(eEvtMouseLeftButtonDown, {1, 2});
  EXPECT_EQ(control.calls, (std::vector<std::string>{"onPress 3 1,2"}));
}

TEST_F(MasterControl, EdgeScrolling) {
  // With a 640 x 360 game and a 960-wide scene shown 640 wide, the scroll runs from 0 to 320. The
  // cursor is at the border within 20 pixels of a side or 10 of the top or bottom.
  control.SetGameSize(640, 360);
  control.game.GetGameObject().SetInt(GameCursorHorizontalScrollDistance, 20, kWriteOnChange);
  control.game.GetGameObject().SetInt(GameCursorVerticalScrollDistance, 10, kWriteOnChange);
  control.SetScrollSpeed(0.3f);  // pixels per millisecond
  scene.InitSize(960, 360);
  scene.SetViewSize(640, 360);
  scene.SetEdgeScrollEnabled(true);
  control.SetScenePaintControl(&scene);

  struct TCase {
    TPoint mouse;
    int waitMs;
    double scrollBefore;
    double scrollAfter;
    bool atBorder;
  };
  // At 0.3 pixels per millisecond, 10 ms near the right edge scrolls 3 pixels, 20 ms scrolls 6,
  // and 10 ms near the left scrolls back 3. A one-second gap is cut to a single pixel, and the
  // scroll stops at 0 and at 320.
  const std::vector<TCase> cases = {
      {{320, 180}, 10, 0, 0, false},
      // 10 pixels from the left edge, scrolled to 0: at the border, no scroll.
      {{10, 180}, 10, 0, 0, true},
      {{635, 180}, 10, 0, 3, true},
      {{639, 180}, 20, 100, 106, true},
      {{5, 180}, 10, 100, 97, true},
      // After a pause of a second the first step is one pixel.
      {{635, 180}, 1000, 50, 51, true},
      // The right end: nothing more to see.
      {{635, 180}, 10, 320, 320, true},
      {{320, 5}, 10, 40, 40, true},  // at the top border; the scene is no higher than the game
  };
  for (const TCase& c : cases) {
    // Each case sets its own starting scroll, and the move gives the cursor position the scrolling
    // reads.
    scene.SetScrollX(static_cast<float>(c.scrollBefore));
    control.DispatchMouseEvent(eEvtMouseMove, c.mouse);
    control.UpdateEdgeScrolling();  // restarts the private stopwatch
    clock.Advance(c.waitMs);
    control.UpdateEdgeScrolling();
    double x = 0, y = 0;
    scene.GetScrollPositionF(x, y);
    EXPECT_NEAR(x, c.scrollAfter, 1e-3) << c.mouse.x << "," << c.mouse.y << " after " << c.waitMs;
    EXPECT_EQ(control.IsCursorAtBorder(), c.atBorder) << c.mouse.x << "," << c.mouse.y;
  }
  // Without edge scrolling the cursor is never at the border.
  scene.SetEdgeScrollEnabled(false);
  // Needed to refresh the border state after edge scrolling is switched off.
  control.UpdateEdgeScrolling();
  EXPECT_FALSE(control.IsCursorAtBorder());
}

TEST_F(MasterControl, QuakeShakesTheSceneWithinItsForceAndRestoresTheScroll) {
  // A fixed seed makes the sequence of shake offsets the same on every run.
  GameRandom().Seed(7);
  scene.InitSize(960, 360);
  scene.SetScrollPosition({100, 0});
  control.SetScenePaintControl(&scene);
  // With force 5, each offset lies from -5 to 4 on both axes. Advancing 31 ms a frame passes the
  // 30 ms speed each time, so each frame may draw a new offset.
  control.StartQuake(5, 30);
  EXPECT_TRUE(control.IsQuakeActive());
  int distinct = 0;
  TPoint last{99, 99};
  for (int frame = 0; frame < 200; ++frame) {
    clock.Advance(31);
    control.Paint(false);
    const TPoint offset = control.GetQuakeOffset();
    EXPECT_GE(offset.x, -5);
    EXPECT_LE(offset.x, 4);
    EXPECT_GE(offset.y, -5);
    EXPECT_LE(offset.y, 4);
    // The scene is painted with its scroll moved by minus the offset, and afterwards the scroll is
    // back at (100, 0).
    EXPECT_EQ(scene.scrollAtPaint, (TPoint{100 - offset.x, -offset.y}));
    EXPECT_EQ(scene.GetScrollPosition(), (TPoint{100, 0}));
    distinct += !(offset == last);
    last = offset;
  }
  // More than 100 changes in 200 frames show that the offset keeps moving rather than sticking.
  EXPECT_GT(distinct, 100);

  // A new offset only when the speed has passed.
  const TPoint held = control.GetQuakeOffset();
  clock.Advance(10);
  control.Paint(false);
  EXPECT_EQ(control.GetQuakeOffset(), held);

  // No force, no shake, and nothing divided by zero.
  for (int force : {0, -3}) {
    // A force of 0 or below, with speed 0, gives no offset and leaves the painted scroll
    // untouched.
    control.StartQuake(force, 0);
    for (int frame = 0; frame < 5; ++frame) {
      clock.Advance(5);
      control.Paint(false);
      EXPECT_EQ(control.GetQuakeOffset(), (TPoint{0, 0}));
      EXPECT_EQ(scene.scrollAtPaint, (TPoint{100, 0}));
    }
  }
  // Stopping ends the quake, and the next paint uses the plain scroll.
  control.StopQuake();
  control.Paint(false);
  EXPECT_FALSE(control.IsQuakeActive());
  EXPECT_EQ(scene.scrollAtPaint, (TPoint{100, 0}));
}

}  // namespace
