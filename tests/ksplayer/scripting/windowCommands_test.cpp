// The window, cursor and screenshot commands in a real window under Xvfb:
// screenshots written as PNG files and held for savegames, the cursor moved
// through the letterbox and read back from the game's mouse position, the
// title as the X server shows it, and the brightness.
#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "graphicslib/graphicsOGL.h"
#include "graphicslib/graphics_instance.h"
#include "ksplayer/main/mainLoop.h"
#include "ksplayer/main/staticSetup.h"
#include "ksplayer/pngRead.h"
#include "playerCommandFixture.h"
#include "testsupport/gl_test_window.h"
#include "testsupport/scratch_dir.h"
// Last: its X11 macros (None, Bool, Status and more) would change the headers above.
#include <SDL_syswm.h>

namespace {

// A 640 x 480 game shown at 960 x 720 in a 1120 x 720 window.
constexpr TSize kWindow{1120, 720};
constexpr TSize kGame{640, 480};
constexpr uint32_t kLeftColour = 0x2020D0;   // red-ish
constexpr uint32_t kRightColour = 0xD04010;  // blue-ish

class WindowCommands : public TPlayerCommandTest {
 protected:
  void SetUp() override {
    if (!TGLTestWindow::HasDisplay()) GTEST_SKIP() << "no X display; window tests run under xvfb-run";
    window_ = std::make_unique<TGLTestWindow>(kWindow.width, kWindow.height, true);
    ASSERT_TRUE(window_->Ok()) << window_->Error();
    renderer_ = std::make_unique<TGraphicsOGL>(nullptr, false, true, 8192, 0, 0, false);
    renderer_->SetTexturePageSize(1024);
    TShellState& shell = ShellState();
    savedShell_ = shell;
    ASSERT_TRUE(renderer_->Init(kWindow, kGame, shell.viewport));
    ASSERT_EQ(shell.viewport, (TRect{80, 0, 960, 720}));
    shell.window = window_->Window();
    shell.windowSize = kWindow;
    shell.gameSize = kGame;
    previousRenderer_ = GetGraphics();
    SetGraphics(renderer_.get());
    runtime.project.gameObject.SetPoint(xmlname::GameWindowResolution, {kGame.width, kGame.height}, kWriteOnChange);
  }
  void TearDown() override {
    if (renderer_) SetGraphics(previousRenderer_);
    renderer_.reset();
    if (window_) ShellState() = savedShell_;
    window_.reset();
  }
  // One game frame: the left half in one colour, the right in another.
  void PaintFrame() {
    renderer_->BeginFrame();
    renderer_->FillRect({0, 0, kGame.width / 2, kGame.height}, kLeftColour, 1.0f);
    renderer_->FillRect({kGame.width / 2, 0, kGame.width / 2, kGame.height}, kRightColour, 1.0f);
    renderer_->EndFrame(true);
  }
  std::string Path(const char* name) const { return (scratch_.Path() / name).string(); }

  TScratchDir scratch_;
  std::unique_ptr<TGLTestWindow> window_;
  std::unique_ptr<TGraphicsOGL> renderer_;
  TGraphicsInterface* previousRenderer_ = nullptr;
  TShellState savedShell_;
};

TEST_F(WindowCommands, ScreenshotToAFile) {
  PaintFrame();
  const std::string file = Path("shot.png");
  EXPECT_EQ(Eval("return select('#', createScreenshot('" + file + "'))"), "0");
  TScreenshot shot;
  ASSERT_TRUE(ReadPng(file, shot));
  EXPECT_EQ(shot.width, kGame.width);
  EXPECT_EQ(shot.height, kGame.height);
  for (TPoint at : {TPoint{0, 0}, TPoint{319, 479}, TPoint{100, 240}})
    EXPECT_TRUE(IsNearColour(shot.At(at.x, at.y), kLeftColour)) << at.x << "," << at.y << std::hex << " "
                                                                << shot.At(at.x, at.y);
  for (TPoint at : {TPoint{320, 0}, TPoint{639, 479}, TPoint{500, 100}})
    EXPECT_TRUE(IsNearColour(shot.At(at.x, at.y), kRightColour)) << at.x << "," << at.y;
  // The extension's case does not matter; an existing file is overwritten.
  EXPECT_EQ(Eval("createScreenshot('" + Path("SHOT.PNG") + "'); createScreenshot('" + file + "')"), "");
  EXPECT_TRUE(std::filesystem::exists(Path("SHOT.PNG")));
}

TEST_F(WindowCommands, ScreenshotArgumentsThatFail) {
  TLogCapture log;
  struct TRow {
    std::string call;
    std::string message;
  };
  const std::vector<TRow> rows = {
      {"createScreenshot('')", "'' is not a valid path."},
      // A file name would end at the NUL: the screenshot went to "cut.png".
      {"createScreenshot('" + Path("cut.png") + "\\0junk')", "'" + Path("cut.png") + "\\0junk' is not a valid path."},
      {"createScreenshot('" + Path("shot.jpg") + "')",
       "Screenshot can only be saved to a file with .png file extension."},
      {"createScreenshot('" + Path("shot") + "')", "Screenshot can only be saved to a file with .png file extension."},
      {"createScreenshot('" + Path("shot.png") + "', {flags=1, clear=true})",
       "When the flag 'clear' is specified the 'saveTo' Parameter is not allowed."},
  };
  for (const TRow& row : rows) {
    log.Clear();
    EXPECT_EQ(Eval(row.call), "error: snippet:1: Failed to execute command createScreenshot") << row.call;
    EXPECT_TRUE(log.Has(LOG_ERROR, row.message)) << row.call;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("shot.png")));
  EXPECT_FALSE(std::filesystem::exists(Path("cut.png")));

  // A file that cannot be written is no script error.
  log.Clear();
  PaintFrame();
  EXPECT_EQ(Eval("createScreenshot('" + Path("missing/dir/shot.png") + "')"), "");
  EXPECT_TRUE(log.Has(LOG_ERROR, "Saving screenshot failed."));
}

TEST_F(WindowCommands, HeldScreenshotForSavegames) {
  PaintFrame();
  EXPECT_EQ(Eval("createScreenshot()"), "");
  TPictureMEM* held = renderer_->GetScreenPicture();
  ASSERT_NE(held->GetPixels(), nullptr);
  // A scene change into a menu does not replace it, nor does a file.
  renderer_->CaptureScreen(false);
  EXPECT_EQ(Eval("createScreenshot('" + Path("file.png") + "')"), "");
  EXPECT_EQ(renderer_->GetScreenPicture()->GetPixels(), held->GetPixels());
  EXPECT_EQ(Eval("createScreenshot({flags=1, clr=true})"), "");
  EXPECT_EQ(renderer_->GetScreenPicture()->GetPixels(), nullptr);
}

TEST_F(WindowCommands, CursorThroughTheLetterbox) {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  EXPECT_EQ(Eval("return select('#', setCursorPos({x=320, y=240}))"), "0");

  // The pointer went to (560, 360) of the window; the main loop turns its
  // motion into the game's mouse position and hands it to the game, whose
  // last position getCursorPos answers. A busy X server delivers the motion
  // late: it is awaited for a while.
  TMainLoop loop;
  TPoint seen{-1, -1};
  for (int attempt = 0; attempt < 1000 && !(seen == TPoint{560, 360}); ++attempt) {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_MOUSEMOTION) seen = {event.motion.x, event.motion.y};
      loop.HandleEvent(event);
    }
    SDL_Delay(5);
  }
  EXPECT_EQ(seen, (TPoint{560, 360}));
  control.DispatchMouseEvent(eEvtMouseMove, loop.Mouse().Position());
  EXPECT_EQ(Eval("return getCursorPos()"), "{x=320,y=240}");
  EXPECT_EQ(Eval("return setCursorPos()"), "error: snippet:1: Invalid syntax for command setCursorPos");
}

std::string RunText(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

// The title another client of the X server reads from our window. Asked of
// that one window: a search through every window's name fails whenever a
// window of another test goes during the search. The server may show a
// new title a little later on a busy display, so it is asked for a while.
bool DesktopShowsTitle(SDL_Window* window, const std::string& title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  const std::string ask = "xdotool getwindowname " + std::to_string(info.info.x11.window);
  for (int attempt = 0; attempt < 200; ++attempt) {
    SDL_PumpEvents();
    if (RunText(ask) == title + "\n") return true;
    SDL_Delay(50);
  }
  return false;
}

TEST_F(WindowCommands, TitleAsTheDesktopSeesIt) {
  if (RunText("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  EXPECT_EQ(Eval("setWindowTitle('The Garden Key: Chapter 2')"), "");
  EXPECT_TRUE(DesktopShowsTitle(window_->Window(), "The Garden Key: Chapter 2"));
  EXPECT_EQ(ShellState().windowTitle, "The Garden Key: Chapter 2");
  // An empty title changes nothing.
  EXPECT_EQ(Eval("setWindowTitle('')"), "");
  EXPECT_TRUE(DesktopShowsTitle(window_->Window(), "The Garden Key: Chapter 2"));
  EXPECT_STREQ(SDL_GetWindowTitle(window_->Window()), "The Garden Key: Chapter 2");
}

TEST_F(WindowCommands, Brightness) {
  TLogCapture log;
  const std::vector<TCommandCall> calls = {
      {"return getWindowBrightness()", "100"},
      {"setWindowBrightness(50); return getWindowBrightness()", "50"},
      {"setWindowBrightness(0); return getWindowBrightness()", "0"},
      {"setWindowBrightness(100); return getWindowBrightness()", "100"},
      {"setWindowBrightness(101)", "error: snippet:1: Failed to execute command setWindowBrightness"},
      {"setWindowBrightness(-1)", "error: snippet:1: Failed to execute command setWindowBrightness"},
      {"return getWindowBrightness()", "100"},
  };
  for (const TCommandCall& call : calls) EXPECT_EQ(Eval(call.code), call.expected) << call.code;
  EXPECT_EQ(log.Count(LOG_WARNING), 2u);
  EXPECT_TRUE(log.Has(LOG_WARNING, "Window brightness is out of range."));
}

}  // namespace
