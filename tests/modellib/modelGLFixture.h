// Test helper: an Xvfb window with the OpenGL renderer set up as the run's
// renderer, which models and programs need (GLEW, render textures). Tests
// skip without a display.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphicsOGL.h"
#include "testsupport/gl_test_window.h"

class TModelGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TGLTestWindow::HasDisplay()) GTEST_SKIP() << "no X display; drawing tests run under xvfb-run";
    Open();
  }
  void TearDown() override { Close(); }

  // configure runs before the renderer starts, so tests can hide features.
  void Open(const std::function<void(TGraphicsOGL&)>& configure = {}) {
    Close();
    window_ = std::make_unique<TGLTestWindow>(kSide, kSide);
    ASSERT_TRUE(window_->Ok()) << window_->Error();
    gfx_ = std::make_unique<TGraphicsOGL>(nullptr, false, true, 8192, 0, 0, false);
    gfx_->SetTexturePageSize(std::min(gfx_->QueryMaxTextureSize(), 2048));
    if (configure) configure(*gfx_);
    TRect letterbox;
    ASSERT_TRUE(gfx_->Init({kSide, kSide}, {kSide, kSide}, letterbox));
    SetGraphics(gfx_.get());
  }
  void Close() {
    if (GetGraphics() == gfx_.get()) SetGraphics(nullptr);
    gfx_.reset();
    window_.reset();
  }

  static constexpr int kSide = 64;
  std::unique_ptr<TGLTestWindow> window_;
  std::unique_ptr<TGraphicsOGL> gfx_;
};
