// The master control's frame, signals, mouse dispatch, edge scrolling,
// quake and loading screen.
#include "ksplayer/masterControl.h"

#include <algorithm>

#include "baselib/log.h"
#include "baselib/random.h"
#include "datastruct/kestrovane.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/scriptServices.h"
#include "kstables/gameXmlNames.h"
#include "ksplayer/control/loadingControl.h"
#include "ksplayer/debug/console.h"
#include "ksplayer/scripting/handlerListLimit.h"

namespace {

// After a pause longer than this, edge scrolling moves one pixel instead of
// catching up all the time that passed.
constexpr int kEdgeScrollPauseMs = 500;
// The random generator spans 0..32767: a larger shake could not reach every
// offset, and no screen is that large anyway.
constexpr int kMaxQuakeForce = (TRandom::kMax + 1) / 2;

}  // namespace

TMasterControl::TMasterControl()
    : loadingControl_(std::make_unique<TLoadingControl>()), console_(std::make_unique<TConsole>(*this)) {
  // The control and the loading control get the default game size from the start. The loading
  // control already exists here, so it is sized too.
  SetGameSize(gameWidth_, gameHeight_);
}

TMasterControl::~TMasterControl() = default;

void TMasterControl::SetGameSize(int width, int height) {
  gameWidth_ = width;
  gameHeight_ = height;
  InitSize(width, height);
  // After DeleteLoadingControl only the master control is resized.
  if (loadingControl_) loadingControl_->InitSize(width, height);
}

void TMasterControl::OnSignal(const TSignalMessage& message, TSignalMessage& reply) {
  reply.code = 0;
  switch (message.code) {
    // value1 is the number loaded and value2 the total. Each report repaints and presents the
    // loading screen at once.
    case kSignalLoadProgress:
      if (loadingControl_) {
        loadingControl_->SetProgress(message.value1, message.value2);
        PresentLoadingScreen();
      }
      break;
    case kSignalFrameUpdate: Update(); break;
    // Paint(false) leaves the renderer null. No frame is begun, ended or presented, and the
    // beforePresent_ hook does not run.
    case kSignalPaint: Paint(false); break;
    case kSignalPaintInterfaces: PaintInterfaces(); break;
    default: break;
  }
}

// Reading the flag clears it, so only the first call after IgnoreNextClick answers true.
bool TMasterControl::TakeIgnoreClick() {
  const bool ignore = ignoreNextClick_;
  ignoreNextClick_ = false;
  return ignore;
}

void TMasterControl::Paint(bool beginAndEnd) {
  TGraphicsInterface* renderer = beginAndEnd ? GetGraphics() : nullptr;
  TPaintControl* scene = scenePaintControl_;
  const bool shaking = quakeActive_ && scene;
  TPoint unshaken;
  if (shaking) {
    unshaken = scene->GetScrollPosition();
    // A new shake offset is drawn only after quakeSpeed_ of stopwatch time. Paints in between
    // reuse the last offset.
    if (quakeStopwatch_.Elapsed() > quakeSpeed_) {
      ShakeQuakeOffset();
      quakeStopwatch_.Restart();
    }
    scene->SetScrollPosition({unshaken.x - quakeOffset_.x, unshaken.y - quakeOffset_.y});
  }
  if (renderer) renderer->BeginFrame();
  if (scene) scene->Paint();
  PaintInterfaces();
  // No scroll and no offset for what is drawn over the game.
  SetCurrent();
  // DrawDialog runs only when the scene is shown and DrawTexts answered false. Otherwise the
  // cursor is painted with false.
  if (scene && scene->IsVisible() && !DrawTexts()) {
    PaintCursor(!DrawDialog());
  } else {
    PaintCursor(false);
  }
  if (renderer) renderer->EndFrame(false);
  // The console is drawn after the frame ends but before presenting, so it stays on top without
  // the scene's scroll.
  DrawConsole();
  if (renderer) {
    if (beforePresent_) beforePresent_();
    renderer->Present();
  }
  if (shaking) scene->SetScrollPosition(unshaken);
}

void TMasterControl::DispatchMouseEvent(int code, const TPoint& position) {
  // Script handlers registered for the code run first, with the code and the
  // position; what they answer or whether they fail changes nothing here. A
  // handler may register or remove handlers: the pass walks a copy.
  const std::vector<TMouseEventHandler> handlers = mouseEventHandlers_;
  for (const TMouseEventHandler& handler : handlers) {
    // A handler runs only for the codes it registered with; each run gets fresh arguments.
    if (std::find(handler.codes.begin(), handler.codes.end(), code) == handler.codes.end()) continue;
    std::vector<TArgValue> arguments(2);
    arguments[0].SetInt(code);
    arguments[1].SetPoint(position);
    std::vector<TArgValue> results;
    LuaExecuteFunction(handler.functionName, arguments, results);
  }
  // The position is stored after the script handlers ran. Edge scrolling reads it at the next
  // update.
  mousePosition_ = position;
  switch (code) {
    case eEvtMouseMove: OnMouseMove(position); break;
    case eEvtMouseLeftButtonHolding: OnLeftHolding(position); break;
    case eEvtMouseLeftButtonDoubleClick:
    case eEvtMouseLeftButtonUp:
    case eEvtMouseLeftButtonHold:
    case eEvtMouseRightButtonUp:
    case eEvtMouseMiddleButtonUp:
    case eEvtMouseWheelUp:
    case eEvtMouseWheelDown: OnMouseClick(position, code); break;
    default: break;  // button downs reach the scripts only
  }
}

void TMasterControl::AddMouseEventHandler(const std::string& functionName, const std::vector<int>& codes) {
  const bool known = std::any_of(mouseEventHandlers_.begin(), mouseEventHandlers_.end(),
                                 [&](const TMouseEventHandler& handler) { return handler.functionName == functionName; });
  // A name registered already keeps the codes it first came with.
  if (known) return;
  if (mouseEventHandlers_.size() >= kHandlerListLimit) {
    LOG_WARN("The mouseEvent handler '%s' is not registered: a game registers at most %zu.", functionName.c_str(),
             kHandlerListLimit);
    return;
  }
  mouseEventHandlers_.push_back({functionName, codes});
}

bool TMasterControl::RemoveMouseEventHandler(const std::string& functionName) {
  auto found = std::find_if(mouseEventHandlers_.begin(), mouseEventHandlers_.end(),
                            [&](const TMouseEventHandler& handler) { return handler.functionName == functionName; });
  if (found == mouseEventHandlers_.end()) return false;
  mouseEventHandlers_.erase(found);
  return true;
}

void TMasterControl::UpdateEdgeScrolling() {
  // While quitting, the stopwatch is not restarted and cursorAtBorder_ keeps its last value.
  if (IsQuitRequested()) return;
  cursorAtBorder_ = false;
  TPaintControl* scene = scenePaintControl_;
  if (scene && scene->IsEdgeScrollEnabled()) {
    int horizontal = 0, vertical = 0;
    if (TKestrovane* game = GetGameData()) {
      const TObjectHandle settings = game->GetGameObject();
      horizontal = settings.GetInt(xmlname::GameCursorHorizontalScrollDistance);
      vertical = settings.GetInt(xmlname::GameCursorVerticalScrollDistance);
    }
    int width = 0, height = 0;
    GetGameSize(width, height);
    double scrollX = 0, scrollY = 0;
    scene->GetScrollPositionF(scrollX, scrollY);
    const int mx = mousePosition_.x;
    const int my = mousePosition_.y;
    // The cursor is at the border unless strictly inside the inset rectangle. With width 640 and
    // distance 20, x 21 to 619 are inside and x 620 is at the border.
    cursorAtBorder_ = !(horizontal < mx && mx < width - horizontal && vertical < my && my < height - vertical);
    const int elapsed = edgeScrollStopwatch_.Elapsed();
    // Scrolling is elapsed time times scrollSpeed_: 16 ms at 0.5 moves 8 pixels. After a pause
    // over 500 ms it moves only 1.
    const double step = elapsed > kEdgeScrollPauseMs ? 1.0 : elapsed * static_cast<double>(scrollSpeed_);
    // The view scrolls right only while part of the scene still lies beyond its right edge.
    if (mx >= width - horizontal && scene->GetWidth() > width + scrollX) scene->SetScrollX(static_cast<float>(scrollX + step));
    if (mx <= horizontal && scrollX > 0) scene->SetScrollX(static_cast<float>(scrollX - step));
    if (my >= height - vertical && scene->GetHeight() > height + scrollY)
      scene->SetScrollY(static_cast<float>(scrollY + step));
    if (my <= vertical && scrollY > 0) scene->SetScrollY(static_cast<float>(scrollY - step));
  }
  // The stopwatch restarts on every update, so elapsed time counts from the previous frame.
  edgeScrollStopwatch_.Restart();
}

void TMasterControl::ShakeQuakeOffset() {
  // A force of zero or less shakes nothing: the scene paints at its real scroll.
  if (quakeForce_ <= 0) {
    quakeOffset_ = {};
    return;
  }
  const int force = std::min(quakeForce_, kMaxQuakeForce);
  const int span = 2 * force;
  // Next() % span - force falls in -force..force-1. A force of 5 gives offsets from -5 to 4.
  quakeOffset_.x = GameRandom().Next() % span - force;
  quakeOffset_.y = GameRandom().Next() % span - force;
}

void TMasterControl::StartQuake(int force, int speed) {
  quakeForce_ = force;
  quakeActive_ = true;
  // A speed of zero or less becomes 1, so the offset changes at nearly every paint.
  quakeSpeed_ = speed > 0 ? speed : 1;
  ShakeQuakeOffset();
  quakeStopwatch_.Restart();
}

void TMasterControl::StopQuake() { quakeActive_ = false; }

void TMasterControl::DrawConsole() { console_->Draw(); }

bool TMasterControl::HandleConsoleKey(const std::string& text, int keyCode, int modifiers) {
  return console_->HandleKey({text, keyCode, modifiers});
}

void TMasterControl::ShowLoadingScreen() {
  if (!loadingControl_) return;
  // The current game size is handed over before Start so the pictures are centred in it.
  loadingScreenInfo_.screenSize = {gameWidth_, gameHeight_};
  loadingControl_->Start(loadingScreenInfo_, GetSoundEngine());
}

void TMasterControl::PresentLoadingScreen() {
  TGraphicsInterface* renderer = GetGraphics();
  if (!loadingControl_ || !renderer) return;
  renderer->BeginFrame();
  loadingControl_->Paint();
  renderer->EndFrame(true);
}

void TMasterControl::EndLoadingScreen() {
  // Ending keeps the control for a later load. Only DeleteLoadingControl destroys it, after which
  // every loading-screen call does nothing.
  if (loadingControl_) loadingControl_->ReleasePictures();
}

void TMasterControl::DeleteLoadingControl() { loadingControl_.reset(); }
