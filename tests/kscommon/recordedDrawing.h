// Fixture base of the font tests that need no OpenGL: a renderer that
// records every sprite drawn (each bitmap glyph is one), a view for the
// pictures to be drawn into, a project for the fonts and a font manager.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "fontProject.h"
#include "graphicslib/fake_graphics.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/paint_control.h"
#include "kscommon/fontManager.h"

// One glyph drawn: which cell of the sheet (its source x) and where.
struct TGlyphDraw {
  int sourceX;
  int x;
  int y;
  friend bool operator==(const TGlyphDraw&, const TGlyphDraw&) = default;
};

class RecordedDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGraphics(&gfx_);
    view_.InitSize(640, 480);
    view_.SetCurrent();
  }
  void TearDown() override { SetGraphics(nullptr); }

  std::vector<TGlyphDraw> Draws() const {
    std::vector<TGlyphDraw> draws;
    for (const auto& s : gfx_.sprites)
      draws.push_back({s.source.x, static_cast<int>(s.dest.x), static_cast<int>(s.dest.y)});
    return draws;
  }

  TFontProject project_;
  TFakeGraphics gfx_{2048, 4096};
  TPaintControl view_;
  TFontManager fonts_;
};
