// The OpenGL renderer in a real (Xvfb) window: letterbox bars, sprite
// placement, mirroring, tint, alpha, split parts without seams, one-colour
// borders, primitives, captures, light maps, movie frames, and the paths for
// small or missing driver features.
#include "graphicslib/graphicsOGL.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "gl_renderer_fixture.h"
#include "graphicslib/sprite_texture.h"
#include "recording_statistics.h"
#include "testsupport/log_capture.h"
#include "testsupport/uniform_lookup_counter.h"

namespace {
// A distinct colour per column that no trimming mistakes for one colour.
uint32_t ColumnColour(int x, int y) {
  // Red rises and green falls with the column, so neighbouring columns never match: x 61 gives red
  // 61 and green 194. Blue is 1 only on row 0, so no column is one colour from top to bottom.
  return 0xFF000000u | (static_cast<uint32_t>(x) & 255) | ((255u - (x & 255)) << 8) | ((y == 0 ? 1u : 0u) << 16);
}
}  // namespace

TEST_F(GraphicsOGLTest, WideWindowShowsBarsAndPlacesSprites) {
  Open({1920, 1080}, {1024, 768});
  // The 1024 x 768 game is scaled by 1080 / 768 = 1.40625 to 1440 x 1080. It is centred with (1920
  // - 1440) / 2 = 240 columns of bar on each side.
  EXPECT_EQ(letterbox_, (TRect{240, 0, 1440, 1080}));
  EXPECT_TRUE(gfx_->IsFramebufferInUse());
  // One texel a step off pure colour at (0, 0) keeps each texture from being all one colour. The
  // tolerance of 3 in IsColour still matches it as red or green.
  TSpriteTexture* red = Texture(64, 64, [](int x, int y) { return x == 0 && y == 0 ? 0xFF0000FEu : 0xFF0000FFu; });
  TSpriteTexture* green = Texture(64, 64, [](int x, int y) { return x == 0 && y == 0 ? 0xFF00FE00u : 0xFF00FF00u; });
  gfx_->BeginFrame();
  gfx_->FillRect({0, 0, 1024, 768}, 0x404040, 1);
  Draw(red, {0, 0, 64, 64});
  Draw(green, {960, 704, 64, 64});
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  // Bars left and right; the game area starts at x 240, scaled by 1.40625.
  EXPECT_THAT(At(pixels, 100, 540), IsColour(0));
  // The game area spans window x 240 to 1679, so x 238 and 1682 fall in the bars and x 245 and
  // 1675 lie just inside.
  EXPECT_THAT(At(pixels, 238, 540), IsColour(0));
  EXPECT_THAT(At(pixels, 1682, 540), IsColour(0));
  EXPECT_THAT(At(pixels, 1900, 10), IsColour(0));
  EXPECT_THAT(At(pixels, 245, 540), IsColour(0x404040));
  EXPECT_THAT(At(pixels, 1675, 540), IsColour(0x404040));
  EXPECT_THAT(At(pixels, 285, 45), IsColour(kRed));
  EXPECT_THAT(At(pixels, 335, 45), IsColour(0x404040));  // red ends at 240 + 90
  // Green starts at game (960, 704). In the window that is x 240 + 960 * 1.40625 = 1590 and y 704
  // * 1.40625 = 990, so (1635, 1035) is inside it and x 1580 is just left of it.
  EXPECT_THAT(At(pixels, 1635, 1035), IsColour(kGreen));
  EXPECT_THAT(At(pixels, 1580, 1035), IsColour(0x404040));

  // A capture is the game's picture, not the window.
  gfx_->CaptureScreen(false);
  // The picture keeps game coordinates, unscaled: red covers 0 to 63, and green covers 960 to 1023
  // by 704 to 767.
  TPictureMEM* screen = gfx_->GetScreenPicture();
  EXPECT_EQ(screen->GetBufferWidth(), 1024);
  EXPECT_EQ(screen->GetBufferHeight(), 768);
  EXPECT_EQ(screen->GetPixel(32, 32), kRed);
  EXPECT_EQ(screen->GetPixel(1000, 740), kGreen);
  EXPECT_EQ(screen->GetPixel(500, 400), 0x404040u);
}

TEST_F(GraphicsOGLTest, TallWindowShowsBarsAboveAndBelow) {
  Open({1280, 1024}, {1280, 720});
  // At 1280 wide the scale is 1, so the 720 rows are centred with (1024 - 720) / 2 = 152 rows of
  // bar above and below.
  EXPECT_EQ(letterbox_, (TRect{0, 152, 1280, 720}));
  gfx_->BeginFrame();
  gfx_->FillRect({0, 0, 1280, 720}, 0x808080, 1);
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  // Rows 152 to 871 belong to the game: rows 150 and 873 fall in the bars, and rows 153 and 870
  // lie just inside.
  EXPECT_THAT(At(pixels, 640, 150), IsColour(0));
  EXPECT_THAT(At(pixels, 640, 153), IsColour(0x808080));
  EXPECT_THAT(At(pixels, 640, 870), IsColour(0x808080));
  EXPECT_THAT(At(pixels, 640, 873), IsColour(0));
}

TEST_F(GraphicsOGLTest, MirroredTintedAndTranslucentSprites) {
  Open({256, 256}, {256, 256});
  EXPECT_TRUE(gfx_->IsFramebufferInUse());  // also when the window has the game's size
  // Column 0 is green, the rest of the left half red, the right half blue.
  TSpriteTexture* halves = Texture(50, 50, [](int x, int) {
    return x == 0 ? 0xFF00FF00u : (x < 25 ? 0xFF0000FFu : 0xFFFF0000u);
  });
  // The one texel off pure white keeps the texture from being all one colour.
  TSpriteTexture* white = Texture(20, 20, [](int x, int y) { return x + y == 0 ? 0xFFFEFEFEu : 0xFFFFFFFFu; });
  gfx_->BeginFrame();
  Draw(halves, {0, 0, 50, 50});
  Draw(halves, {100, 0, 50, 50}, 1, true);
  Draw(white, {0, 100, 20, 20}, 1, false, 0x00FF00);
  Draw(white, {50, 100, 20, 20}, 0.5f);
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  EXPECT_THAT(At(pixels, 0, 10), IsColour(kGreen));
  EXPECT_THAT(At(pixels, 10, 10), IsColour(kRed));
  EXPECT_THAT(At(pixels, 40, 10), IsColour(kBlue));
  // Mirrored: texture column 0 lands just left of x 150.
  EXPECT_THAT(At(pixels, 149, 10), IsColour(kGreen));
  // The mirrored copy covers x 100 to 149, so x 150 stays black.
  EXPECT_THAT(At(pixels, 150, 10), IsColour(0));
  EXPECT_THAT(At(pixels, 140, 10), IsColour(kRed));
  EXPECT_THAT(At(pixels, 110, 10), IsColour(kBlue));
  // White tinted by 0x00FF00 keeps only its green.
  EXPECT_THAT(At(pixels, 10, 110), IsColour(kGreen));
  // White at half alpha over the black background gives 0x80 in each channel.
  EXPECT_THAT(At(pixels, 60, 110), IsColour(0x808080));
}

TEST_F(GraphicsOGLTest, SplitPartsJoinWithoutSeam) {
  // A page of 64 forces the 200-column texture into several parts, so the row checks below cross
  // every joint.
  Open({256, 128}, {256, 128}, [](TGraphicsOGL& gfx) { gfx.SetTexturePageSize(64); });
  TSpriteTexture* wide = Texture(200, 40, ColumnColour);
  ASSERT_GT(wide->Parts().size(), 2u);
  gfx_->BeginFrame();
  Draw(wide, {0, 0, 200, 40});
  // A source that starts on an overlap column still shows that column.
  gfx_->DrawSprite(wide, {61, 0, 20, 40}, {0, 60, 20, 40}, 1, false, kWhite, -1);
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  // Tolerance 0 means every column must show exactly its own colour, which a seam or a doubled
  // overlap column would break. Row 20 carries no blue.
  for (int x = 0; x < 200; ++x) EXPECT_THAT(At(pixels, x, 20), IsColour(ColumnColour(x, 20) & 0xFFFFFF, 0)) << x;
  EXPECT_THAT(At(pixels, 200, 20), IsColour(0));
  // Destination column x shows source column 61 + x.
  for (int x = 0; x < 20; ++x) EXPECT_THAT(At(pixels, x, 80), IsColour(ColumnColour(61 + x, 20) & 0xFFFFFF, 0)) << x;
  EXPECT_THAT(At(pixels, 20, 80), IsColour(0));
}

TEST_F(GraphicsOGLTest, OneColourBordersAreFilledWhereTheSourceShowsThem) {
  Open({128, 128}, {128, 128});
  TSpriteTexture* plain = Solid(30, 20, 0x336699);
  // A texture of one colour keeps no page parts.
  ASSERT_TRUE(plain->Parts().empty());
  // Left 10 columns one colour (blue), the rest a pattern.
  TSpriteTexture* bordered = Texture(40, 10, [](int x, int y) {
    return x < 10 ? 0xFFFF0000u : (0xFF000000u | static_cast<uint32_t>(x * 5) | (static_cast<uint32_t>(y * 20) << 8));
  });
  // The ten blue columns at the left are counted as a one-colour border.
  ASSERT_EQ(bordered->Uniform().leftColumns, 10);
  gfx_->BeginFrame();
  Draw(plain, {0, 0, 30, 20}, 1, false, 0x0000FF);  // tint keeps only red
  Draw(bordered, {0, 30, 40, 10}, 1, true);            // the border is on the right when mirrored
  gfx_->DrawSprite(bordered, {10, 0, 30, 10}, {0, 50, 30, 10}, 1, false, kWhite, -1);  // border not shown
  gfx_->DrawSprite(plain, {0, 0, 0, 20}, {0, 70, 30, 20}, 1, false, kWhite, -1);       // empty source
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  // The tint multiplies each channel: 0x336699 by 0x0000FF leaves only the red byte, 0x000099.
  EXPECT_THAT(At(pixels, 15, 10), IsColour(0x000099));
  // Mirrored, source columns 0 to 9 land at destination x 30 to 39, so x 35 is blue and x 5 shows
  // the pattern.
  EXPECT_THAT(At(pixels, 35, 35), IsColour(kBlue));
  EXPECT_FALSE(IsNearColour(At(pixels, 5, 35), kBlue));
  // A source from column 10 leaves the border out, so its first column is pattern, not blue.
  EXPECT_FALSE(IsNearColour(At(pixels, 2, 55), kBlue));
  // A zero-width source draws nothing.
  EXPECT_THAT(At(pixels, 15, 80), IsColour(0));
}

TEST_F(GraphicsOGLTest, LineStripBreaksAtTheSeparator) {
  Open({64, 64}, {64, 64});
  gfx_->BeginFrame();
  // The point (-10000, -10000) ends one strip and starts another, so (10, 0) and (20, 20) are not
  // joined.
  gfx_->DrawLineStrip({{0, 0}, {10, 0}, {-10000, -10000}, {20, 20}, {30, 20}}, kWhite, 1);
  gfx_->DrawRect({40, 40, 10, 10}, kRed, 1);
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  EXPECT_THAT(At(pixels, 5, 0), IsColour(kWhite));
  EXPECT_THAT(At(pixels, 25, 20), IsColour(kWhite));
  // (15, 10) lies on the segment that would join the two strips, and it stays black.
  EXPECT_THAT(At(pixels, 15, 10), IsColour(0));
  // DrawRect draws only the outline: (45, 40) is on the top edge and (49, 45) on the right edge at
  // 40 + 10 - 1, while (45, 45) inside stays black.
  EXPECT_THAT(At(pixels, 45, 40), IsColour(kRed));
  EXPECT_THAT(At(pixels, 49, 45), IsColour(kRed));
  EXPECT_THAT(At(pixels, 45, 45), IsColour(0));
}

TEST_F(GraphicsOGLTest, HeldCaptureSurvivesALaterCapture) {
  Open({64, 64}, {64, 64});
  gfx_->BeginFrame();
  gfx_->FillRect({0, 0, 64, 64}, kRed, 1);
  // The held capture keeps the red frame, and the unheld capture after the blue fill does not
  // replace it.
  gfx_->CaptureScreen(true);
  gfx_->FillRect({0, 0, 64, 64}, kBlue, 1);
  gfx_->CaptureScreen(false);
  gfx_->EndFrame(false);
  EXPECT_EQ(gfx_->GetScreenPicture()->GetPixel(10, 10), kRed);
  // Releasing without the flag leaves a held capture's pixels in place; passing true frees them.
  gfx_->ReleaseScreenPicture(false);
  EXPECT_NE(gfx_->GetScreenPicture()->GetPixels(), nullptr);
  gfx_->ReleaseScreenPicture(true);
  EXPECT_EQ(gfx_->GetScreenPicture()->GetPixels(), nullptr);
}

// A capture held for a menu or a savegame thumbnail is changed by no later
// capture: not by the texture capture of a transition (which flips its own
// copy), not by a capture into another picture; and a picture captured into
// keeps its pixels when a resize frees the capture memory.
TEST_F(GraphicsOGLTest, CapturesNeverChangeOneAnother) {
  Open({64, 64}, {64, 64});
  gfx_->BeginFrame();
  gfx_->FillRect({0, 0, 64, 16}, kRed, 1);
  gfx_->FillRect({0, 16, 64, 48}, kGreen, 1);
  gfx_->CaptureScreen(true);
  TPictureMEM screenshot;
  ASSERT_TRUE(gfx_->CaptureScreenTo(screenshot));
  gfx_->FillRect({0, 0, 64, 64}, kBlue, 1);
  TSpriteTexture* transition = nullptr;
  ASSERT_TRUE(gfx_->CaptureScreenTexture(transition));
  textures_.push_back(transition);
  TPictureMEM later;
  ASSERT_TRUE(gfx_->CaptureScreenTo(later));
  gfx_->EndFrame(false);

  const TPictureMEM& held = *gfx_->GetScreenPicture();
  // Both the held capture and the copy show red above row 16 and green below, though blue was
  // filled over the screen before the later captures.
  for (const TPictureMEM* picture : {&held, static_cast<const TPictureMEM*>(&screenshot)}) {
    EXPECT_EQ(picture->GetPixel(10, 5), kRed);
    EXPECT_EQ(picture->GetPixel(10, 60), kGreen);
  }
  EXPECT_EQ(later.GetPixel(10, 5), kBlue);
  // The copy has a buffer of its own, so it keeps its pixels when the resize below frees the
  // capture memory.
  EXPECT_NE(screenshot.GetPixels(), held.GetPixels());

  TRect letterbox;
  gfx_->ResizeScene({64, 64}, {48, 48}, letterbox);  // another game size frees the capture memory
  EXPECT_EQ(gfx_->GetScreenPicture()->GetPixels(), nullptr);
  EXPECT_EQ(screenshot.GetPixel(10, 5), kRed);
  EXPECT_EQ(screenshot.GetPixel(10, 60), kGreen);
}

TEST_F(GraphicsOGLTest, CapturedTextureHasTheTopRowFirst) {
  Open({64, 64}, {64, 64});
  gfx_->BeginFrame();
  gfx_->FillRect({0, 0, 64, 32}, kRed, 1);
  gfx_->FillRect({0, 32, 64, 32}, kBlue, 1);
  TSpriteTexture* captured = nullptr;
  ASSERT_TRUE(gfx_->CaptureScreenTexture(captured));
  textures_.push_back(captured);
  gfx_->EndFrame(false);
  gfx_->BeginFrame();
  // Drawn back the same way up, the captured texture shows red at the top and blue at the bottom.
  Draw(captured, {0, 0, 64, 64});
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  EXPECT_THAT(At(pixels, 30, 5), IsColour(kRed));
  EXPECT_THAT(At(pixels, 30, 60), IsColour(kBlue));
}

TEST_F(GraphicsOGLTest, LightMapDarkensTheSprite) {
  Open({128, 128}, {128, 128});
  TSpriteTexture* white = Solid(64, 64, kWhite, true);
  TSpriteTexture* light = Solid(128, 128, 0x808080, true);
  gfx_->BeginFrame();
  // The light map's 0x808080 multiplies the white sprite to 0x808080. (10, 10) lies outside the
  // sprite, which starts at (32, 32).
  gfx_->DrawSpriteLightmapped(white, {0, 0, 64, 64}, {32, 32, 64, 64}, 1, false, light, {0, 0});
  gfx_->EndFrame(false);
  EXPECT_FALSE(gfx_->CheckLastError());
  const auto pixels = window_->ReadWindow();
  EXPECT_THAT(At(pixels, 64, 64), IsColour(0x808080, 4));
  EXPECT_THAT(At(pixels, 10, 10), IsColour(0));
}

// The one-colour border cut off a sprite is lit like the texels beside it.
TEST_F(GraphicsOGLTest, LightMappedSpriteLightsItsOneColourBorder) {
  Open({128, 128}, {128, 128});
  // Left 16 columns one colour (blue), cut off and drawn as a fill.
  TSpriteTexture* bordered = Texture(64, 64, [](int x, int y) {
    // The one off texel where x + y is 16 keeps the part right of the border from being all one
    // colour.
    return x < 16 ? 0xFFFF0000u : (x + y == 16 ? 0xFFFEFEFEu : 0xFFFFFFFFu);
  });
  ASSERT_EQ(bordered->Uniform().leftColumns, 16);
  TSpriteTexture* light = Solid(128, 128, 0x808080, true);
  gfx_->BeginFrame();
  gfx_->DrawSpriteLightmapped(bordered, {0, 0, 64, 64}, {32, 32, 64, 64}, 1, false, light, {0, 0});
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  // Window x 40 is source column 8, inside the blue border: blue 0xFF lit by 0x80 gives 0x800000.
  // Window x 80 is column 48, where white is lit to grey.
  EXPECT_THAT(At(pixels, 40, 64), IsColour(0x800000, 4));
  EXPECT_THAT(At(pixels, 80, 64), IsColour(0x808080, 4));
  EXPECT_THAT(At(pixels, 10, 64), IsColour(0));
  // Without a light map the same sprite keeps its border's own colour.
  gfx_->BeginFrame();
  Draw(bordered, {32, 32, 64, 64});
  gfx_->EndFrame(false);
  EXPECT_THAT(At(window_->ReadWindow(), 40, 64), IsColour(kBlue));
}

// Drawing under a light map asks the driver for no uniform location: they
// are looked up once, after the program is linked.
TEST_F(GraphicsOGLTest, LightMapUniformsAreLookedUpOnceAfterLinking) {
  Open({128, 128}, {128, 128});
  TSpriteTexture* bordered = Texture(64, 64, [](int x, int) { return x < 8 ? 0xFF00FF00u : 0xFFFFFFFFu - x; });
  TSpriteTexture* light = Solid(128, 128, 0x808080, true);
  std::vector<int> lookups;
  {
    // The counter counts uniform location lookups while it is in scope, and Reset starts each
    // frame's count at zero.
    TUniformLookupCounter counter;
    for (int frame = 0; frame < 3; ++frame) {
      counter.Reset();
      gfx_->BeginFrame();
      for (int i = 0; i < 4; ++i)
        gfx_->DrawSpriteLightmapped(bordered, {0, 0, 64, 64}, {16.0f * i, 16, 64, 64}, 1, false, light, {0, 0});
      gfx_->EndFrame(false);
      lookups.push_back(counter.Count());
    }
  }
  EXPECT_LE(lookups[0], 8);  // the first draw builds the program
  // Frames after the first reuse the stored locations, for every one of their four draws.
  EXPECT_EQ(lookups[1], 0);
  EXPECT_EQ(lookups[2], 0);
}

TEST_F(GraphicsOGLTest, MovieFrameIsFittedIntoTheSurface) {
  Open({256, 256}, {256, 256});
  // 320 x 240 fits a 512 square, so u = 320 / 512 = 0.625. Fitted into 256 x 256 at 256 / 320 =
  // 0.8, the frame is 192 rows high, centred from (256 - 192) / 2 = 32 to 224.
  gfx_->CreateMovieTexture(320, 240, true);
  const TMovieTexture* movie = gfx_->GetMovieTexture();
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->side, 512);
  EXPECT_FLOAT_EQ(movie->u, 0.625f);
  EXPECT_FLOAT_EQ(movie->y0, 32.0f);
  EXPECT_FLOAT_EQ(movie->y1, 224.0f);
  std::vector<uint8_t> frame(320 * 240 * 3);
  // Each pixel has three bytes, and setting the first of each gives pure red.
  for (size_t i = 0; i < frame.size(); i += 3) frame[i] = 255;
  gfx_->BeginFrame();
  gfx_->DrawMovieFrame(frame.data());
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  EXPECT_THAT(At(pixels, 128, 128), IsColour(kRed));
  // Row 10 lies above y0 = 32 and stays black.
  EXPECT_THAT(At(pixels, 128, 10), IsColour(0));
  gfx_->DeleteMovieTexture();
  EXPECT_EQ(gfx_->GetMovieTexture(), nullptr);
}

// A movie scaled up shows no seam at its edges: filtering there neither
// wraps to the opposite side of the texture nor reads its unused texels.
TEST_F(GraphicsOGLTest, ScaledMovieShowsNoSeamAtItsEdges) {
  struct Case {
    int width, height;  // 64 fills the texture's width; 100 and 50 leave it unused texels
  };
  // 100 x 50 scales by 2.56 to 256 x 128, and 64 x 32 scales by 4 to the same size.
  for (const Case& c : {Case{100, 50}, Case{64, 32}}) {
    SCOPED_TRACE(c.width);
    Open({256, 256}, {256, 256});
    gfx_->CreateMovieTexture(c.width, c.height, true);
    const TMovieTexture* movie = gfx_->GetMovieTexture();
    ASSERT_NE(movie, nullptr);
    // Red with a blue first column.
    std::vector<uint8_t> frame(static_cast<size_t>(c.width) * c.height * 3);
    for (size_t i = 0; i < frame.size(); i += 3) {
      const bool first = (i / 3) % static_cast<size_t>(c.width) == 0;
      frame[i] = first ? 0 : 255;
      frame[i + 2] = first ? 255 : 0;
    }
    gfx_->BeginFrame();
    gfx_->DrawMovieFrame(frame.data());
    gfx_->EndFrame(false);
    const auto pixels = window_->ReadWindow();
    // bottom is the last row the frame covers, where sampling past the frame would show.
    const int top = static_cast<int>(movie->y0), bottom = static_cast<int>(movie->y1) - 1;
    // The right edge must stay red, because wrapping would pull in the blue first column.
    EXPECT_THAT(At(pixels, 255, (top + bottom) / 2), IsColour(kRed));
    EXPECT_THAT(At(pixels, 128, bottom), IsColour(kRed));
    EXPECT_THAT(At(pixels, 255, bottom), IsColour(kRed));
    // The left edge keeps the blue first column.
    EXPECT_THAT(At(pixels, 0, (top + bottom) / 2), IsColour(kBlue));
    gfx_->DeleteMovieTexture();
    // The renderer is destroyed before the next Open replaces the window it was made in, and
    // TearDown then finds it null.
    gfx_.reset();
  }
}

TEST_F(GraphicsOGLTest, SmallMaximumTextureSizeDrawsIntoTheViewport) {
  TLogCapture log;
  // The lowered limit makes Open's page size min(1024, 2048) = 1024.
  Open({1366, 768}, {1366, 768}, [](TGraphicsOGL& gfx) { gfx.Features().OverrideMaxTextureSize(1024); });
  EXPECT_EQ(gfx_->GetTexturePageSize(), 1024);
  EXPECT_TRUE(log.HasWarning("Maximum texture size (1024x1024) is too low for widescreen support."));
  // Without a framebuffer the 1366 x 768 game is drawn straight into the window, so the sprite at
  // x 1000 to 1099 shows at the same window x.
  EXPECT_FALSE(gfx_->IsFramebufferInUse());
  TSpriteTexture* red = Solid(100, 100, kRed, true);
  gfx_->BeginFrame();
  Draw(red, {1000, 500, 100, 100});
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  EXPECT_THAT(At(pixels, 1050, 550), IsColour(kRed));
  EXPECT_THAT(At(pixels, 990, 550), IsColour(0));
  int width = 0, height = 0;
  // ReadFrame reports the full 1366-pixel width.
  EXPECT_NE(gfx_->ReadFrame(width, height), nullptr);
  EXPECT_EQ(width, 1366);
}

TEST_F(GraphicsOGLTest, MissingFramebufferExtensionFallsBackToTheLetterbox) {
  TLogCapture log;
  // With the blit extension hidden, the 400 x 200 game is scaled by 2 to 800 x 400 and centred
  // with 100 rows of bar above and below.
  Open({800, 600}, {400, 200}, [](TGraphicsOGL& gfx) { gfx.Features().Hide("GL_EXT_framebuffer_blit"); });
  EXPECT_TRUE(log.HasWarning("Framebuffers not supported. Make sure your OpenGL driver is up-to-date."));
  EXPECT_FALSE(gfx_->IsFramebufferInUse());
  EXPECT_EQ(letterbox_, (TRect{0, 100, 800, 400}));
  gfx_->BeginFrame();
  gfx_->FillRect({0, 0, 400, 200}, kGreen, 1);
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  EXPECT_THAT(At(pixels, 400, 50), IsColour(0));
  EXPECT_THAT(At(pixels, 400, 300), IsColour(kGreen));
  gfx_->CaptureScreen(false);
  EXPECT_EQ(gfx_->GetScreenPicture()->GetBufferWidth(), 800);  // without framebuffer: the letterbox
  EXPECT_EQ(gfx_->GetScreenPicture()->GetBufferHeight(), 400);
}

TEST_F(GraphicsOGLTest, MissingOpenGL20StopsStartUp) {
  TLogCapture log;
  // The false passed last makes Open expect Init to fail.
  Open({64, 64}, {64, 64}, [](TGraphicsOGL& gfx) { gfx.Features().Hide("GL_VERSION_2_0"); }, false);
  EXPECT_TRUE(log.HasError("OpenGL 2.0 not supported."));
}

TEST_F(GraphicsOGLTest, ErrorsAreReportedOnce) {
  Open({64, 64}, {64, 64});
  TLogCapture log;
  // Before any error, the check reports none and logs no warning.
  EXPECT_FALSE(gfx_->CheckLastError());
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
  // glEnable with this value records an OpenGL error. The first check reports and logs it, and the
  // second finds none left.
  glEnable(0x7FFF);
  EXPECT_TRUE(gfx_->CheckLastError());
  EXPECT_TRUE(log.HasWarning("An OpenGL error occured: "));
  EXPECT_FALSE(gfx_->CheckLastError());
}

TEST_F(GraphicsOGLTest, ExtensionLookupMatchesWholeNames) {
  Open({64, 64}, {64, 64});
  // GL_EXT_framebuffer is the start of a supported name but not a whole name, so it is not found.
  // The empty name is not found either.
  EXPECT_TRUE(gfx_->IsExtensionSupported("GL_EXT_framebuffer_object"));
  EXPECT_FALSE(gfx_->IsExtensionSupported("GL_EXT_framebuffer"));
  EXPECT_FALSE(gfx_->IsExtensionSupported(""));
}

TEST_F(GraphicsOGLTest, MissingMemoryBlocksStopStartUp) {
  window_ = std::make_unique<TGLTestWindow>(64, 64);
  ASSERT_TRUE(window_->Ok()) << window_->Error();
  TLogCapture log;
  // The constructor is called as in Open, but with 3000000 instead of 4096 as the fourth argument,
  // and Init then fails and logs errors.
  gfx_ = std::make_unique<TGraphicsOGL>(nullptr, false, true, 3000000, 0, 0, false);
  EXPECT_FALSE(gfx_->Init({64, 64}, {64, 64}, letterbox_));
  EXPECT_GT(log.Count(LOG_ERROR), 0u);
}

TEST_F(GraphicsOGLTest, ResizingKeepsTheCaptureWhileTheGameSizeHolds) {
  Open({640, 480}, {320, 240});
  gfx_->BeginFrame();
  gfx_->FillRect({0, 0, 320, 240}, kGreen, 1);
  gfx_->CaptureScreen(true);
  gfx_->EndFrame(false);
  TRect letterbox;
  // At 800 x 480 the 320 x 240 game scales by 2 to 640 x 480, with 80 columns of bar on each side.
  // The game size is unchanged, so the held capture stays.
  gfx_->ResizeScene({800, 480}, {320, 240}, letterbox);
  EXPECT_EQ(letterbox, (TRect{80, 0, 640, 480}));
  EXPECT_EQ(gfx_->GetScreenPicture()->GetPixel(5, 5), kGreen);
  // 400 x 240 in 640 x 480 scales by 1.6 to 640 x 384, with 48 rows of bar above and below.
  gfx_->ResizeScene({640, 480}, {400, 240}, letterbox);  // another game size: the old capture is gone
  EXPECT_EQ(letterbox, (TRect{0, 48, 640, 384}));
  EXPECT_EQ(gfx_->GetScreenPicture()->GetPixels(), nullptr);
  gfx_->BeginFrame();
  gfx_->FillRect({0, 0, 400, 240}, kRed, 1);
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  // Row 20 is in the top bar, and row 240 is inside the game.
  EXPECT_THAT(At(pixels, 320, 20), IsColour(0));
  EXPECT_THAT(At(pixels, 320, 240), IsColour(kRed));
}

TEST_F(GraphicsOGLTest, QueuedSpritesKeepTheirOrderWithFillsAndOtherPages) {
  Open({64, 64}, {64, 64}, [](TGraphicsOGL& gfx) { gfx.SetTexturePageSize(64); });
  TSpriteTexture* red = Solid(40, 40, kRed, true);
  TSpriteTexture* green = Solid(40, 40, kGreen, true);  // does not fit beside red: a second page
  // Two 40 x 40 textures do not fit side by side on a 64 page.
  ASSERT_NE(red->Parts()[0].pageIndex, green->Parts()[0].pageIndex);
  gfx_->BeginFrame();
  // Each draw overlaps the one before by 10 columns, so every checked pixel shows the later call.
  // Draws on different pages and fills must therefore reach the screen in call order.
  Draw(red, {0, 0, 20, 20});
  gfx_->FillRect({10, 0, 20, 20}, kBlue, 1);
  Draw(green, {20, 0, 20, 20});
  Draw(red, {30, 0, 20, 20});
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  EXPECT_THAT(At(pixels, 5, 5), IsColour(kRed));
  EXPECT_THAT(At(pixels, 15, 5), IsColour(kBlue));
  EXPECT_THAT(At(pixels, 25, 5), IsColour(kGreen));
  EXPECT_THAT(At(pixels, 35, 5), IsColour(kRed));
}

TEST_F(GraphicsOGLTest, RenderTextureWithoutPixelsIsDrawnWhole) {
  Open({64, 64}, {64, 64});
  // RedRenderTexture leaves its texture bound, so the query below reads that texture's filter,
  // which must be nearest after this setting.
  gfx_->SetTextureFilters(1, 1);
  TSpriteTexture* target = RedRenderTexture(40, 20);
  ASSERT_NE(target, nullptr);
  GLint minFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  EXPECT_EQ(minFilter, GL_NEAREST);
  gfx_->BeginFrame();
  // Drawn whole, the 40 x 20 texture covers x 10 to 49 and y 10 to 29, so x 50 is black.
  Draw(target, {10, 10, 40, 20});
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  EXPECT_THAT(At(pixels, 10, 10), IsColour(kRed));
  EXPECT_THAT(At(pixels, 49, 29), IsColour(kRed));
  EXPECT_THAT(At(pixels, 50, 29), IsColour(0));
}

TEST_F(GraphicsOGLTest, StartUpAndFramesAreReportedToTheStatistics) {
  window_ = std::make_unique<TGLTestWindow>(64, 64);
  ASSERT_TRUE(window_->Ok()) << window_->Error();
  TRecordingStatistics statistics;
  gfx_ = std::make_unique<TGraphicsOGL>(nullptr, false, true, 1024, 0, 0, false, &statistics);
  gfx_->SetTexturePageSize(256);
  // Clearing here drops what the constructor and SetTexturePageSize reported, so only Init and one
  // frame are compared.
  statistics.calls.clear();
  ASSERT_TRUE(gfx_->Init({64, 64}, {64, 64}, letterbox_));
  gfx_->BeginFrame();
  gfx_->EndFrame(false);
  const std::vector<std::string> expected = {"entry Texture Memory 262144", "begin Graphics Init", "end",
                                             "frame end 3", "frame begin 3"};
  EXPECT_EQ(statistics.calls, expected);
  // The recorder is a local that ends with the test body, while the renderer lives until TearDown,
  // so the recorder is detached first.
  gfx_->SetStatistics(nullptr);
}

TEST_F(GraphicsOGLTest, ScaledSplitSpriteShowsNoSeamWithLinearFiltering) {
  Open({320, 160}, {320, 160}, [](TGraphicsOGL& gfx) { gfx.SetTexturePageSize(64); });
  // At page size 64 the 200 x 100 texture splits in both directions.
  TSpriteTexture* large = Solid(200, 100, kWhite, true);  // split both ways
  ASSERT_GT(large->Parts().size(), 6u);
  gfx_->BeginFrame();
  // The half-pixel offset and the scale of 1.3 put part joints between pixel centres, so linear
  // filtering samples across them. Every checked pixel must still be white.
  Draw(large, {0.5f, 0.5f, 260, 130});
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  for (int x = 2; x < 258; ++x) EXPECT_THAT(At(pixels, x, 80), IsColour(kWhite)) << x;
  for (int y = 2; y < 128; ++y) EXPECT_THAT(At(pixels, 100, y), IsColour(kWhite)) << y;
}

TEST_F(GraphicsOGLTest, MipmapFilterLeavesLaterFillsUntextured) {
  Open({64, 64}, {64, 64});
  TSpriteTexture* target = RedRenderTexture(16, 16);
  ASSERT_NE(target, nullptr);
  glGenerateMipmapEXT(GL_TEXTURE_2D);  // complete with mipmaps, as a model renderer may leave it
  const int id = gfx_->GetTextureId(target);

  gfx_->BeginFrame();
  gfx_->FillRect({0, 0, 64, 32}, kGreen, 1);
  // EnableMipmapFilter runs between two fills on a texture that has mipmaps. The later fill must
  // still come out plain blue, not sampled from the red texture.
  gfx_->EnableMipmapFilter(static_cast<unsigned int>(id));
  gfx_->FillRect({0, 32, 64, 32}, kBlue, 1);
  gfx_->EndFrame(false);
  const auto pixels = window_->ReadWindow();
  EXPECT_THAT(At(pixels, 10, 10), IsColour(kGreen));
  EXPECT_THAT(At(pixels, 10, 48), IsColour(kBlue));
}
