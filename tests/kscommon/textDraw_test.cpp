// Text drawn by the OpenGL renderer in an Xvfb window: bitmap and TrueType
// text (plain, bordered, shadowed) in the six alignment kinds lands in the
// boxes the layout gives, checked on the pixels.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "fontProject.h"
#include "graphicslib/freetypeFont.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/paint_control.h"
#include "kscommon/cfont.h"
#include "kscommon/fontManager.h"
#include "kscommon/textLayout.h"
#include "testsupport/gl_test_window.h"

namespace {
// Box indexes pixels as y * kWidth + x and clamps rows to kHeight, so these must match the window
// size that ReadWindow returns.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
// Colours hold red in the low byte: kRed is 0x0000FF and kBlue is 0xFF0000. kYellow, red plus
// green, is therefore 0x00FFFF.
constexpr uint32_t kBackground = 0x404040;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kRed = 0x0000FF;
// All six alignment kinds, so every test that loops over them checks each layout branch.
constexpr int kAllKinds[] = {eAlignLeft,      eAlignRight,      eAlignCentre,
                             eAlignBlockLeft, eAlignBlockRight, eAlignBlockCentred};

class TextDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test is skipped, not failed, when no X display is open.
    if (!TGLTestWindow::HasDisplay()) GTEST_SKIP() << "no X display; drawing tests run under xvfb-run";
    window_ = std::make_unique<TGLTestWindow>(kWidth, kHeight);
    ASSERT_TRUE(window_->Ok()) << window_->Error();
    gfx_ = std::make_unique<TGraphicsOGL>(nullptr, false, true, 4096, 0, 0, false);
    // The page size is capped at 2048, or at the driver's maximum texture size when that is
    // smaller.
    gfx_->SetTexturePageSize(std::min(gfx_->QueryMaxTextureSize(), 2048));
    TRect letterbox;
    // The screen and window sizes are the same, so one scene pixel is one window pixel and the
    // expected boxes need no scaling.
    ASSERT_TRUE(gfx_->Init({kWidth, kHeight}, {kWidth, kHeight}, letterbox));
    gfx_->SetClearColor(kBackground);
    SetGraphics(gfx_.get());
    view_.InitSize(kWidth, kHeight);
    view_.SetCurrent();
  }
  void TearDown() override {
    fonts_.reset();  // the atlases go while the context is current
    SetGraphics(nullptr);
    // The renderer goes before the window, the reverse of the order SetUp made them in.
    gfx_.reset();
    window_.reset();
  }

  // Draws one frame through the manager and reads it back.
  std::vector<uint32_t> Frame(const std::function<void()>& draw) {
    gfx_->BeginFrame();
    draw();
    gfx_->EndFrame(false);
    return window_->ReadWindow();
  }

  // The bounding box of the pixels in rows [top, bottom) that pass the test.
  static TRect Box(const std::vector<uint32_t>& pixels, int top, int bottom,
                   const std::function<bool(uint32_t)>& wanted) {
    // The sentinels make left greater than right when no pixel passed, which gives the empty rect.
    int left = INT_MAX, right = INT_MIN, first = INT_MAX, last = INT_MIN;
    // Rows are clamped to [0, kHeight), so callers may pass bands that run past the window's
    // bottom.
    for (int y = std::max(top, 0); y < std::min(bottom, kHeight); ++y)
      for (int x = 0; x < kWidth; ++x)
        if (wanted(pixels[static_cast<size_t>(y) * kWidth + x])) {
          left = std::min(left, x), right = std::max(right, x);
          first = std::min(first, y), last = std::max(last, y);
        }
    if (left > right) return {};
    // The bounds are inclusive: left 10 and right 17 give width 8.
    return {left, first, right - left + 1, last - first + 1};
  }

  std::unique_ptr<TGLTestWindow> window_;
  std::unique_ptr<TGraphicsOGL> gfx_;
  TPaintControl view_;
  TFontProject project_;
  std::unique_ptr<TFontManager> fonts_ = std::make_unique<TFontManager>();
};

TEST_F(TextDrawTest, BitmapTextLandsInItsCellsForEveryAlignment) {
  fonts_->CreateFonts({project_.NewBitmapFont()});
  int first = 0;
  fonts_->SelectFontByIndex(first);
  // "AB" is 17 wide and "C" 8 (letter spacing 1); lines 12 apart.
  for (const int kind : kAllKinds) {
    const auto pixels = Frame([&] { fonts_->DrawText("AB\nC", kind, {200, 100}, 1.0f); });
    const int line1 = AlignX(kind, 200, 17, 17);
    const int line2 = AlignX(kind, 200, 8, 17);
    const auto near = [](uint32_t colour) { return [colour](uint32_t p) { return IsNearColour(p, colour, 8); }; };
    // A is red, 8 by 10, at the first line's start. B is green and starts 9 later: 8 wide plus 1
    // of letter spacing. C is blue on the second line, 12 lower at y 112.
    EXPECT_EQ(Box(pixels, 0, kHeight, near(kRed)), (TRect{line1, 100, 8, 10})) << "A, kind " << kind;
    EXPECT_EQ(Box(pixels, 0, kHeight, near(kGreen)), (TRect{line1 + 9, 100, 8, 10})) << "B, kind " << kind;
    EXPECT_EQ(Box(pixels, 0, kHeight, near(kBlue)), (TRect{line2, 112, 8, 10})) << "C, kind " << kind;
  }
}

TEST_F(TextDrawTest, TrueTypeTextLandsInItsLineBoxesForEveryAlignmentAndStyle) {
  if (!std::filesystem::exists(DejaVuSansPath())) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const TTrueTypeFontSpec plain = TTrueTypeFontSpec().Size(24).Colour(kYellow);
  const std::vector<std::pair<std::string, TTrueTypeFontSpec>> styles = {
      {"plain", plain},
      // The drawing colour multiplies the border's too: red stays red on yellow.
      {"bordered", TTrueTypeFontSpec(plain).Border(2.0f, kRed)},
      {"shadowed", TTrueTypeFontSpec(plain).Shadow({3, 3})},
  };
  // Ink is any pixel more than 24 away from the background, so a border and a shadow count as ink
  // as well as the fill.
  const auto ink = [](uint32_t p) { return !IsNearColour(p, kBackground, 24); };
  const auto yellow = [](uint32_t p) { return Red(p) > 200 && Green(p) > 200 && Blue(p) < 80; };
  const auto dark = [](uint32_t p) { return Red(p) < 40 && Green(p) < 40 && Blue(p) < 40; };
  const auto reddish = [](uint32_t p) { return Red(p) > 150 && Green(p) < 100; };
  const std::vector<std::string> lines = {"Hi", "Hello World"};

  for (const auto& [style, spec] : styles) {
    // A fresh manager per style, so fonts of the previous style are gone before this one is made.
    fonts_ = std::make_unique<TFontManager>();
    fonts_->CreateFonts({project_.NewTrueTypeFont(spec, style)});
    int first = 0;
    fonts_->SelectFontByIndex(first);
    TFreetypeFont& face = *fonts_->GetCurrentFont()->GetTrueTypeFont();
    const int lineHeight = fonts_->GetLineHeight();
    ASSERT_GT(lineHeight, 24);
    const int widths[2] = {face.StringWidth(lines[0]), face.StringWidth(lines[1])};
    // The block width is the wider line's width; AlignX receives it for the block kinds.
    const int block = std::max(widths[0], widths[1]);

    for (const int kind : kAllKinds) {
      const auto pixels = Frame([&] { fonts_->DrawText("Hi\nHello World", kind, {200, 60}, 1.0f); });
      for (int i = 0; i < 2; ++i) {
        const SCOPED_TRACE(style + ", kind " + std::to_string(kind) + ", line " + std::to_string(i));
        // A line's ink sits above its baseline, one line height below its top.
        const int top = 60 + i * lineHeight + (i ? 4 : 0);
        const int bottom = 60 + (i + 1) * lineHeight + 4;
        const int start = AlignX(kind, 200, widths[i], block);
        const TRect box = Box(pixels, top, bottom, ink);
        ASSERT_GT(box.width, 0);
        // The left edge may sit 3 before the aligned start or 4 after it. The right edge may
        // differ by 6 from start plus the measured width.
        EXPECT_GE(box.x, start - 3);
        EXPECT_LE(box.x, start + 4);
        EXPECT_GE(box.x + box.width, start + widths[i] - 6);
        EXPECT_LE(box.x + box.width, start + widths[i] + 6);
        EXPECT_GE(box.y, 60 + i * lineHeight);
        EXPECT_LE(box.y + box.height, 60 + (i + 1) * lineHeight + 4);

        const TRect fill = Box(pixels, top, bottom, yellow);
        ASSERT_GT(fill.width, 0);
        if (style == "bordered") {
          // The border rings the fill on both sides.
          EXPECT_LT(box.x, fill.x);
          EXPECT_GT(box.x + box.width, fill.x + fill.width);
          EXPECT_GT(Box(pixels, top, bottom, reddish).width, 0);
        } else if (style == "shadowed") {
          const TRect shadow = Box(pixels, top, bottom, dark);
          // The shadow is offset by (3, 3), so its right and bottom edges end 3 past the fill's,
          // give or take 1.
          EXPECT_NEAR(shadow.x + shadow.width, fill.x + fill.width + 3, 1);
          EXPECT_NEAR(shadow.y + shadow.height, fill.y + fill.height + 3, 1);
        } else {
          // A plain font draws no dark pixels at all.
          EXPECT_EQ(Box(pixels, top, bottom, dark).width, 0);
        }
      }
    }
  }
}

TEST_F(TextDrawTest, TrueTypeColourAndAlphaApplyToOneDrawOnly) {
  if (!std::filesystem::exists(DejaVuSansPath())) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  fonts_->CreateFonts({project_.NewTrueTypeFont(TTrueTypeFontSpec().Size(40).Colour(0xFFFFFF))});
  int first = 0;
  fonts_->SelectFontByIndex(first);
  const auto near = [](uint32_t colour) { return [colour](uint32_t p) { return IsNearColour(p, colour, 8); }; };
  // The colour argument turns the white font green for this draw only. The next draw, without it,
  // must be white again with no green left.
  auto pixels = Frame([&] { fonts_->DrawText("I", eAlignLeft, {100, 50}, 1.0f, kGreen); });
  EXPECT_GT(Box(pixels, 0, kHeight, near(kGreen)).width, 0);
  pixels = Frame([&] { fonts_->DrawText("I", eAlignLeft, {100, 50}, 1.0f); });
  EXPECT_GT(Box(pixels, 0, kHeight, near(0xFFFFFF)).width, 0);
  EXPECT_EQ(Box(pixels, 0, kHeight, near(kGreen)).width, 0);
  // Half alpha over the grey background: half-way between grey and white.
  pixels = Frame([&] { fonts_->DrawText("I", eAlignLeft, {100, 50}, 0.5f); });
  // The background channel is 0x40 (64) and white is 255. Half-way is (64 + 255) / 2 = 159.5, that
  // is 0x9F in each channel.
  EXPECT_GT(Box(pixels, 0, kHeight, near(0x9F9F9F)).width, 0);
  EXPECT_EQ(Box(pixels, 0, kHeight, near(0xFFFFFF)).width, 0);
}
}  // namespace

namespace {
TEST_F(TextDrawTest, BitmapAndTrueTypeTextInterleaveInOneFrame) {
  if (!std::filesystem::exists(DejaVuSansPath())) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const TObjectHandle bitmap = project_.NewBitmapFont();
  const TObjectHandle trueType = project_.NewTrueTypeFont(TTrueTypeFontSpec().Size(30).Colour(kYellow));
  fonts_->CreateFonts({bitmap, trueType});
  // Each kind binds its own texture; neither may draw from the other's.
  const auto pixels = Frame([&] {
    fonts_->SelectFont(bitmap);
    fonts_->DrawText("A", eAlignLeft, {10, 10}, 1.0f);
    fonts_->SelectFont(trueType);
    fonts_->DrawText("I", eAlignLeft, {100, 10}, 1.0f);
    fonts_->SelectFont(bitmap);
    fonts_->DrawText("C", eAlignLeft, {200, 10}, 1.0f);
  });
  const auto near = [](uint32_t colour) { return [colour](uint32_t p) { return IsNearColour(p, colour, 8); }; };
  // The bitmap glyphs keep their exact cells on both sides of the TrueType draw, so neither draw
  // used the other's texture.
  EXPECT_EQ(Box(pixels, 0, kHeight, near(kRed)), (TRect{10, 10, 8, 10}));
  EXPECT_EQ(Box(pixels, 0, kHeight, near(kBlue)), (TRect{200, 10, 8, 10}));
  const TRect yellow = Box(pixels, 0, kHeight, near(kYellow));
  EXPECT_GE(yellow.x, 100);
  EXPECT_LT(yellow.x + yellow.width, 120);
}
}  // namespace

namespace {
TEST_F(TextDrawTest, BothKindsOfTextStandWhereTheCurrentControlPutsThem) {
  if (!std::filesystem::exists(DejaVuSansPath())) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const TObjectHandle bitmap = project_.NewBitmapFont();
  const TObjectHandle trueType = project_.NewTrueTypeFont(TTrueTypeFontSpec().Size(30).Colour(kYellow));
  fonts_->CreateFonts({bitmap, trueType});
  // A scene twice as wide as the screen, scrolled by 150 and drawn 20 lower:
  // a text at scene x 300 stands at screen x 150.
  TPaintControl scene;
  scene.InitSize(2 * kWidth, kHeight);
  scene.SetViewSize(kWidth, kHeight);
  // A scene 800 wide in a 400-wide view, scrolled right by 150 and offset 20 down.
  scene.SetScrollBounds({0, 0, 2 * kWidth, kHeight}, 2 * kWidth, kHeight);
  scene.SetScrollX(150);
  scene.SetOffset(0, 20);
  scene.SetCurrent();
  const auto pixels = Frame([&] {
    fonts_->SelectFont(bitmap);
    fonts_->DrawText("A", eAlignLeft, {300, 10}, 1.0f);
    fonts_->SelectFont(trueType);
    fonts_->DrawText("I", eAlignLeft, {300, 100}, 1.0f);
  });
  // scene is a local, so view_ is made current again before scene goes out of scope.
  view_.SetCurrent();
  const auto near = [](uint32_t colour) { return [colour](uint32_t p) { return IsNearColour(p, colour, 8); }; };
  // The A drawn at scene (300, 10) appears at screen (300 - 150, 10 + 20) = (150, 30).
  EXPECT_EQ(Box(pixels, 0, kHeight, near(kRed)), (TRect{150, 30, 8, 10}));
  const TRect yellow = Box(pixels, 0, kHeight, near(kYellow));
  EXPECT_GE(yellow.x, 150);
  EXPECT_LT(yellow.x + yellow.width, 170);
  EXPECT_GE(yellow.y, 120);
  EXPECT_LT(yellow.y, 160);
}
}  // namespace
