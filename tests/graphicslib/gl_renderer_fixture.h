// Test fixture for the OpenGL renderer in a real (Xvfb) window: opens the
// window and the renderer (with a hook to lower limits or hide features
// first), makes sprite textures from pixel functions, draws them and reads
// pixels back. Shared by the sprite, primitive and particle drawing tests.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "graphicslib/graphicsOGL.h"
#include "graphicslib/sprite_texture.h"
#include "testsupport/gl_test_window.h"

inline constexpr uint32_t kRed = 0x0000FF;
inline constexpr uint32_t kGreen = 0x00FF00;
inline constexpr uint32_t kBlue = 0xFF0000;
inline constexpr uint32_t kWhite = 0xFFFFFF;

// RGBA pixels from a function of (x, y) giving 0xAABBGGRR.
inline std::vector<uint8_t> MakePixels(int width, int height, const std::function<uint32_t(int, int)>& at) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = at(x, y);
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = c & 255, p[1] = (c >> 8) & 255, p[2] = (c >> 16) & 255, p[3] = c >> 24;
    }
  return pixels;
}

MATCHER_P2(IsColourWithin, expected, tolerance, "") {
  *result_listener << std::hex << "0x" << arg;
  return IsNearColour(arg, expected, tolerance);
}
inline auto IsColour(uint32_t expected, int tolerance = 3) { return IsColourWithin(expected, tolerance); }

class GraphicsOGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TGLTestWindow::HasDisplay()) GTEST_SKIP() << "no X display; drawing tests run under xvfb-run";
  }
  void TearDown() override {
    if (!gfx_) return;
    EXPECT_FALSE(gfx_->CheckLastError()) << "the renderer left an OpenGL error";
    for (TSpriteTexture* texture : textures_) gfx_->ReleaseSpriteTexture(texture);
    gfx_.reset();
    window_.reset();
  }

  // Opens the window and initialises the renderer; configure runs first so
  // tests can lower limits or hide features.
  void Open(TSize window, TSize render, const std::function<void(TGraphicsOGL&)>& configure = {},
            bool expectInit = true) {
    window_ = std::make_unique<TGLTestWindow>(window.width, window.height);
    ASSERT_TRUE(window_->Ok()) << window_->Error();
    gfx_ = std::make_unique<TGraphicsOGL>(nullptr, false, true, 4096, 0, 0, false);
    if (configure) configure(*gfx_);
    gfx_->SetTexturePageSize(std::min(gfx_->QueryMaxTextureSize(), 2048));
    if (configure) configure(*gfx_);  // may also choose the page size
    ASSERT_EQ(gfx_->Init(window, render, letterbox_), expectInit);
  }

  TSpriteTexture* Texture(int width, int height, const std::function<uint32_t(int, int)>& at, bool keepWhole = false) {
    const auto pixels = MakePixels(width, height, at);
    TSpriteTexture* texture = nullptr;
    EXPECT_TRUE(gfx_->CreateSpriteTexture(texture, pixels.data(), width, height, 4, width * 4, keepWhole));
    textures_.push_back(texture);
    return texture;
  }
  TSpriteTexture* Solid(int width, int height, uint32_t colour, bool keepWhole = false) {
    return Texture(width, height, [&](int, int) { return 0xFF000000u | colour; }, keepWhole);
  }
  // A texture without pixels of its own, given storage and filled red as a
  // model renderer would leave it; stays bound. Null when it cannot be made.
  TSpriteTexture* RedRenderTexture(int width, int height) {
    TSpriteTexture* target = nullptr;
    const bool made = gfx_->CreateSpriteTexture(target, nullptr, width, height, 4, width * 4, true);
    textures_.push_back(target);
    const int id = gfx_->GetTextureId(target);
    if (!made || id < 0) return nullptr;
    gfx_->SetupTexture(width, height, static_cast<unsigned int>(id));
    std::vector<uint8_t> red(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, red.data());
    return target;
  }
  void Draw(TSpriteTexture* texture, TRectF dest, float alpha = 1, bool mirrored = false, int tint = kWhite) {
    gfx_->DrawSprite(texture, {0, 0, texture->GetWidth(), texture->GetHeight()}, dest, alpha, mirrored, tint, -1);
  }
  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const {
    return pixels[static_cast<size_t>(y) * window_->Width() + x];
  }

  std::unique_ptr<TGLTestWindow> window_;
  std::unique_ptr<TGraphicsOGL> gfx_;
  TRect letterbox_;
  std::vector<TSpriteTexture*> textures_;
};
