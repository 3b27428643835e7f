// The loading screen in a real (Xvfb) window: the picture centred in the game
// area, the progress picture growing by width or a cover shrinking, a total
// of 0 showing no progress, and the frame each progress signal draws.
#include "ksplayer/control/loadingControl.h"

#include <gtest/gtest.h>

#include <memory>

#include "baselib/signalslot.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/graphics_instance.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/loadingScreenInfo.h"
#include "testsupport/gl_test_window.h"
#include "testsupport/scratch_dir.h"

namespace {

constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kRed = 0x0000FF;

// A one-colour PNG of the size, written by the picture code itself.
std::string SolidPicture(const TScratchDir& scratch, const std::string& name, int width, int height, uint32_t colour) {
  auto pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * height * 4);
  for (int i = 0; i < width * height; ++i) {
    pixels[i * 4] = colour & 255;
    pixels[i * 4 + 1] = (colour >> 8) & 255;
    pixels[i * 4 + 2] = (colour >> 16) & 255;
    pixels[i * 4 + 3] = 255;
  }
  TPictureIO picture;
  picture.SetPixelData(std::move(pixels), width, height, true, true, false);
  const std::string path = (scratch / name).string();
  EXPECT_TRUE(picture.SaveToFile(path, false));
  return path;
}

class LoadingScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TGLTestWindow::HasDisplay()) GTEST_SKIP() << "no X display; drawing tests run under xvfb-run";
    window_ = std::make_unique<TGLTestWindow>(640, 480);
    ASSERT_TRUE(window_->Ok()) << window_->Error();
    renderer_ = std::make_unique<TGraphicsOGL>(nullptr, false, true, 8192, 0, 0, false);
    renderer_->SetTexturePageSize(1024);
    TRect letterbox;
    ASSERT_TRUE(renderer_->Init({640, 480}, {640, 480}, letterbox));
    SetGraphics(renderer_.get());
    loadingPicture_ = SolidPicture(scratch_, "loading.png", 600, 400, kBlue);
    progressPicture_ = SolidPicture(scratch_, "bar.png", 200, 20, kRed);
  }
  void TearDown() override {
    control_.reset();
    SetGraphics(nullptr);
    renderer_.reset();
    window_.reset();
  }
  TLoadingScreenInfo Info(bool byWidth) const {
    TLoadingScreenInfo info;
    info.loadingPicture = TSprite(loadingPicture_);
    info.progressPicture = TSprite(progressPicture_);
    info.progressPicture.SetPosition({100, 300}, -1);
    info.progressPosition = {100, 300};
    info.progressByWidth = byWidth;
    return info;
  }
  // The colour of the game picture at (x, y), from the renderer's frame.
  uint32_t FrameAt(int x, int y) {
    int width = 0, height = 0;
    const uint8_t* rgb = renderer_->ReadFrame(width, height);
    const uint8_t* p = rgb + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }

  TScratchDir scratch_;
  std::unique_ptr<TGLTestWindow> window_;
  std::unique_ptr<TGraphicsOGL> renderer_;
  std::unique_ptr<TGameControl> control_;
  std::string loadingPicture_;
  std::string progressPicture_;
};

TEST_F(LoadingScreen, PlacesThePicturesAndFollowsTheProgress) {
  struct TCase {
    bool byWidth;
    int done, total;
    TRect part;
    TPoint progressAt;
  };
  // The 600 x 400 picture is centred at (20, 40); the bar starts at (120, 340).
  const std::vector<TCase> cases = {
      {true, 0, 0, {0, 0, 0, 20}, {120, 340}},
      {true, 30, 120, {0, 0, 50, 20}, {120, 340}},
      {true, 120, 120, {0, 0, 200, 20}, {120, 340}},
      {true, 30, 0, {0, 0, 0, 20}, {120, 340}},  // a total of 0 shows nothing new
      {false, 0, 0, {0, 0, 200, 20}, {120, 340}},
      {false, 30, 120, {0, 0, 150, 20}, {170, 340}},
      {false, 120, 120, {0, 0, 0, 20}, {320, 340}},
      {false, 30, -4, {0, 0, 200, 20}, {120, 340}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total) + (c.byWidth ? " by width" : " cover"));
    TLoadingControl loading;
    TLoadingScreenInfo info = Info(c.byWidth);
    info.screenSize = {640, 480};
    loading.Start(info, nullptr);
    EXPECT_EQ(loading.GetLoadingPicturePosition(), (TPoint{20, 40}));
    if (c.total != 0 || c.done != 0) loading.SetProgress(c.done, c.total);
    EXPECT_EQ(loading.GetPartRectangle(), c.part);
    EXPECT_EQ(loading.GetProgressPicturePosition(), c.progressAt);
  }
  // A picture as large as the game sits at the origin; a larger one hangs over.
  TLoadingControl full;
  TLoadingScreenInfo info = Info(true);
  info.loadingPicture = TSprite(SolidPicture(scratch_, "full.png", 640, 480, kBlue));
  info.screenSize = {640, 480};
  full.Start(info, nullptr);
  EXPECT_EQ(full.GetLoadingPicturePosition(), (TPoint{0, 0}));
  TLoadingControl large;
  info.loadingPicture = TSprite(SolidPicture(scratch_, "large.png", 645, 483, kBlue));
  large.Start(info, nullptr);
  EXPECT_EQ(large.GetLoadingPicturePosition(), (TPoint{-3, -2}));
}

TEST_F(LoadingScreen, EachProgressSignalDrawsTheLoadingScreen) {
  for (bool byWidth : {true, false}) {
    SCOPED_TRACE(byWidth ? "by width" : "cover");
    control_ = std::make_unique<TGameControl>();
    control_->SetGameSize(640, 480);
    control_->SetLoadingScreenInfo(Info(byWidth));
    control_->ShowLoadingScreen();
    TSignalMessage reply;
    control_->OnSignal(TSignalMessage(kSignalLoadProgress, 30, 120), reply);
    EXPECT_EQ(reply.code, 0);
    EXPECT_TRUE(IsNearColour(FrameAt(10, 10), 0));        // outside the loading picture
    EXPECT_TRUE(IsNearColour(FrameAt(30, 50), kBlue));    // the loading picture
    // By width the left 50 pixels of the bar show; as a cover it starts 50 pixels in.
    EXPECT_TRUE(IsNearColour(FrameAt(125, 345), byWidth ? kRed : kBlue));
    EXPECT_TRUE(IsNearColour(FrameAt(165, 345), byWidth ? kRed : kBlue));
    EXPECT_TRUE(IsNearColour(FrameAt(175, 345), byWidth ? kBlue : kRed));
    EXPECT_TRUE(IsNearColour(FrameAt(315, 345), byWidth ? kBlue : kRed));
    EXPECT_TRUE(IsNearColour(FrameAt(325, 345), kBlue));
    control_.reset();
  }
}

}  // namespace
