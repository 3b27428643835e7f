// Pictures from a container drawn by the OpenGL renderer in an Xvfb window:
// letterboxed, scrolled with parallax factors 0, 100 and -100, and taken
// from the sprite cache when loaded again.
#include <gtest/gtest.h>
#include <png.h>

#include <memory>

#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/paint_control.h"
#include "graphicslib/picture.h"
#include "picture_container.h"
#include "picture_fixtures.h"
#include "testsupport/gl_test_window.h"

namespace {
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kGrey = 0x404040;

// 100 x 40: the left half red, the right half green.
fixtures::Bytes HalfRedHalfGreenPng() {
  fixtures::TRgbaImage image{100, 40, std::vector<uint8_t>(100 * 40 * 4)};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      uint8_t* p = image.At(x, y);
      p[0] = x < 50 ? 255 : 0;
      p[1] = x < 50 ? 0 : 255;
      p[2] = 0;
      p[3] = 255;
    }
  return fixtures::EncodePng(image, PNG_COLOR_TYPE_RGBA, 8, false);
}

}  // namespace

class PictureDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TGLTestWindow::HasDisplay()) GTEST_SKIP() << "no X display; drawing tests run under xvfb-run";
    // A 400 x 300 game in a 1000 x 600 window: doubled, with 100-pixel bars.
    window_ = std::make_unique<TGLTestWindow>(1000, 600);
    ASSERT_TRUE(window_->Ok()) << window_->Error();
    gfx_ = std::make_unique<TGraphicsOGL>(nullptr, false, true, 4096, 0, 0, false);
    gfx_->SetTexturePageSize(std::min(gfx_->QueryMaxTextureSize(), 2048));
    TRect letterbox;
    ASSERT_TRUE(gfx_->Init({1000, 600}, {400, 300}, letterbox));
    ASSERT_EQ(letterbox, (TRect{100, 0, 800, 600}));
    SetGraphics(gfx_.get());
    // A scene twice the view's width, scrolled by 100.
    scene_.InitSize(400, 300);
    scene_.SetScrollBounds({0, 0, 800, 300}, 800, 300);
    scene_.SetScrollX(100);
    scene_.SetCurrent();
  }
  void TearDown() override {
    pictures_.clear();
    SetGraphics(nullptr);
    gfx_.reset();
    window_.reset();
  }

  TPictureIO& Picture(const std::string& path, int y, int factor) {
    TSprite sprite;
    sprite.SetPath(TUtf8String(path));
    sprite.SetTransparency(eTransparencyAlpha, 0);
    sprite.SetPosition({150, y}, -1);
    pictures_.push_back(std::make_unique<TPictureIO>(sprite, false));
    pictures_.back()->SetScrollFactor(factor, factor);
    return *pictures_.back();
  }
  // The colour in the window at a point of the game's 400 x 300 area.
  uint32_t GameAt(const std::vector<uint32_t>& pixels, int x, int y) const {
    return pixels[static_cast<size_t>(y * 2 + 1) * window_->Width() + 100 + x * 2 + 1];
  }

  std::unique_ptr<TGLTestWindow> window_;
  std::unique_ptr<TGraphicsOGL> gfx_;
  TPaintControl scene_;
  std::vector<std::unique_ptr<TPictureIO>> pictures_;
};

TEST_F(PictureDrawTest, ContainerPictureIsDrawnLetterboxedWithParallax) {
  TPictureContainer container({{"strip.png", HalfRedHalfGreenPng()}});
  ASSERT_EQ(scene_.GetScrollPosition(), (TPoint{100, 0}));
  gfx_->BeginFrame();
  gfx_->FillRect({0, 0, 400, 300}, kGrey, 1);
  Picture(container.Name(0), 20, 0).Draw(1.0f, 0xFFFFFF);
  Picture(container.Name(0), 100, 100).Draw(1.0f, 0xFFFFFF);
  Picture(container.Name(0), 180, -100).Draw(1.0f, 0xFFFFFF);
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();

  struct Probe {
    const char* what;
    int x, y;
    uint32_t colour;
  };
  const std::vector<Probe> probes = {
      // Factor 0: at view x 50 (150 - 100), red 50..99, green 100..149.
      {"factor 0, red", 75, 40, kRed},
      {"factor 0, green", 125, 40, kGreen},
      {"factor 0, left of it", 45, 40, kGrey},
      {"factor 0, right of it", 155, 40, kGrey},
      // Factor 100: left edge at view -50, so only the green half shows at 0..49.
      {"factor 100, green", 25, 120, kGreen},
      {"factor 100, right of it", 55, 120, kGrey},
      // Factor -100: at view 150, red 150..199, green 200..249.
      {"factor -100, red", 175, 200, kRed},
      {"factor -100, green", 225, 200, kGreen},
      {"factor -100, left of it", 145, 200, kGrey},
      {"factor -100, right of it", 255, 200, kGrey},
  };
  for (const Probe& probe : probes) {
    const uint32_t colour = GameAt(pixels, probe.x, probe.y);
    EXPECT_TRUE(IsNearColour(colour, probe.colour)) << probe.what << ": 0x" << std::hex << colour;
  }
  // The bars stay black.
  EXPECT_TRUE(IsNearColour(pixels[300 * 1000 + 50], 0));
  EXPECT_TRUE(IsNearColour(pixels[300 * 1000 + 950], 0));
  // One texture serves the three pictures.
  EXPECT_EQ(pictures_[0]->GetSpriteTexture(), pictures_[2]->GetSpriteTexture());
}

TEST_F(PictureDrawTest, SecondLoadComesFromTheCacheWithoutReadingTheFile) {
  TPictureContainer container({{"strip.png", HalfRedHalfGreenPng()}});
  TPictureIO& first = Picture(container.Name(0), 20, 0);
  ASSERT_TRUE(first.EnsureLoaded());
  first.Release();  // idle now: only the cache holds it
  container.Truncate();

  gfx_->BeginFrame();
  gfx_->FillRect({0, 0, 400, 300}, kGrey, 1);
  TPictureIO& second = Picture(container.Name(0), 20, 0);
  second.Draw(1.0f, 0xFFFFFF);
  gfx_->EndFrame(false);
  EXPECT_FALSE(second.IsLoadFailed());
  const auto pixels = window_->ReadWindow();
  EXPECT_TRUE(IsNearColour(GameAt(pixels, 75, 40), kRed));
  EXPECT_TRUE(IsNearColour(GameAt(pixels, 125, 40), kGreen));
}
