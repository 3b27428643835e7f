// TrueType fonts with Debian's DejaVu face, measured and laid out without
// drawing: the line height known at load, space and tab widths, bordered
// glyphs, scaling, bad UTF-8, and a full glyph atlas that starts afresh
// instead of placing glyphs over each other.
#include "graphicslib/freetypeFont.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphicslib/rect_ops.h"

namespace {
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FreetypeFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  }
  // The rectangles DrawText lays out for a text, without drawing.
  static std::vector<TRect> Layout(TFreetypeFont& font, const std::string& text, int scale) {
    std::vector<TRect> rects;
    font.DrawText(0, 0, text, scale, &rects, false);
    return rects;
  }
};

TEST_F(FreetypeFontTest, KnowsItsLineHeightFromTheMomentItLoads) {
  TFreetypeFont font;
  EXPECT_FALSE(font.Load("/nonexistent.ttf", 30, 0xFFFFFF, false, 0, 0, false, {}));
  EXPECT_EQ(font.GetLineHeight(), 0);
  EXPECT_EQ(font.StringWidth("Hello"), 0);

  ASSERT_TRUE(font.Load(kDejaVu, 30, 0xFFFFFF, false, 0, 0, false, {}));
  const int lineHeight = font.GetLineHeight();
  // The tallest printable ASCII glyph (a bracket or bar) spans ascender and
  // descender; one pixel more.
  EXPECT_GT(lineHeight, 30);
  EXPECT_LT(lineHeight, 45);
  // The first text is laid out on a baseline one line height down.
  EXPECT_EQ(Layout(font, "A", 100).front().y, lineHeight - 14);
  // A smaller size loads afresh.
  ASSERT_TRUE(font.Load(kDejaVu, 15, 0xFFFFFF, false, 0, 0, false, {}));
  EXPECT_LT(font.GetLineHeight(), lineHeight);
}

TEST_F(FreetypeFontTest, SpacesAndTabsMeasureAsTheyAreDrawn) {
  TFreetypeFont font(kDejaVu);  // size 30
  const int a = font.GetGlyph('A').advance;
  const std::vector<TRect> rects = Layout(font, "A A\tA", 100);
  ASSERT_EQ(rects.size(), 5u);
  EXPECT_EQ(rects[1].width, 11);  // int(30 / 2.6)
  EXPECT_EQ(rects[3].width, 44);
  EXPECT_EQ(rects[4].x, a + 11 + a + 44);
  EXPECT_EQ(font.TextWidth("A A\tA"), 3 * a + 11 + 44);
  // A line feed goes back to the start x one line lower; a CR does not.
  const std::vector<TRect> lines = Layout(font, "A\nA\rA", 100);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].x, 0);
  EXPECT_EQ(lines[1].y, lines[0].y + font.GetLineHeight());
  EXPECT_EQ(lines[3].y, lines[1].y);
  EXPECT_GT(lines[3].x, lines[1].x);
}

TEST_F(FreetypeFontTest, HalfScaleHalvesAdvancesPerStep) {
  TFreetypeFont font(kDejaVu);
  const int a = font.GetGlyph('A').advance;
  const std::vector<TRect> rects = Layout(font, "AAA", 50);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[1].x, a / 2);
  EXPECT_EQ(rects[2].x, a / 2 * 2);
}

TEST_F(FreetypeFontTest, BorderedGlyphsCarryTheirBorderAndTheSpaceHasNoImage) {
  TFreetypeFont plain(kDejaVu);
  TFreetypeFont bordered;
  ASSERT_TRUE(bordered.Load(kDejaVu, 30, 0xFFFFFF, true, 2.0f, 0, false, {}));
  const TGlyph p = plain.GetGlyph('H');
  const TGlyph b = bordered.GetGlyph('H');
  // Two pixels of border on every side, and the image is placed by its own
  // box: it starts two pixels further left and up.
  EXPECT_NEAR((b.right - b.left) - (p.right - p.left), 4, 2);
  EXPECT_NEAR((b.bottom - b.top) - (p.bottom - p.top), 4, 2);
  EXPECT_NEAR(b.bearingX, p.bearingX - 2, 1);
  EXPECT_NEAR(b.bearingY, p.bearingY + 2, 1);
  EXPECT_EQ(b.advance, p.advance);
  const TGlyph space = bordered.GetGlyph(' ');
  EXPECT_EQ(space.code, static_cast<uint32_t>(' '));
  EXPECT_EQ(space.advance, 0);
  EXPECT_EQ(space.right - space.left, 0);
  // It is measured as wide as it is drawn all the same.
  EXPECT_EQ(bordered.StringWidth("H H"), 2 * b.advance + 11);
}

TEST_F(FreetypeFontTest, BadSequencesAndMissingCharactersUseTheMissingGlyph) {
  const std::vector<std::pair<std::string, std::vector<uint32_t>>> cases = {
      {"Az", {'A', 'z'}},
      {"\xC3\xA9", {0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xC3", {0xFFFFFFFF}},
      {"\xC0\x80", {0xFFFFFFFF, 0xFFFFFFFF}},  // a bad lead byte, then a stray continuation
      {"\xFF" "A", {0xFFFFFFFF, 'A'}},
  };
  for (const auto& [text, codes] : cases) {
    std::vector<uint32_t> decoded;
    for (const char* cursor = text.data(); cursor < text.data() + text.size();)
      decoded.push_back(NextCodePoint(cursor, text.data() + text.size()));
    EXPECT_EQ(decoded, codes) << text;
  }
  TFreetypeFont font(kDejaVu);
  const int missing = font.GetGlyph(0xFFFFFFFF).advance;
  EXPECT_GT(missing, 0);
  EXPECT_EQ(font.StringWidth("\xC3"), missing);
  EXPECT_EQ(font.StringWidth("\xEE\x80\x80"), missing);  // a private-use character DejaVu lacks
}

TEST_F(FreetypeFontTest, FullAtlasStartsAfreshInsteadOfOverlappingGlyphs) {
  TFreetypeFont font;
  // At this size the printable ASCII range alone does not fit 1024 x 1024.
  ASSERT_TRUE(font.Load(kDejaVu, 200, 0xFFFFFF, false, 0, 0, false, {}));
  EXPECT_GT(font.GetAtlasResets(), 0);
  EXPECT_GT(font.GetLineHeight(), 200);

  struct TPlaced {
    TRect rect;
    int generation;
  };
  std::vector<TPlaced> placed;
  for (uint32_t code = '!'; code <= '~'; ++code) {
    const TGlyph g = font.GetGlyph(code);
    const TRect rect{g.left, g.top, g.right - g.left, g.bottom - g.top};
    ASSERT_GT(rect.width, 0) << code;
    ASSERT_LE(g.right, TFreetypeFont::kAtlasSize);
    ASSERT_LE(g.bottom, TFreetypeFont::kAtlasSize);
    // A reset drops what was placed before it: only compare glyphs placed
    // since the last one.
    const int generation = font.GetAtlasResets();
    for (const TPlaced& other : placed)
      if (other.generation == generation)
        EXPECT_FALSE(RectsIntersect(other.rect, rect)) << "glyph " << code << " overlaps another";
    placed.push_back({rect, generation});
  }
}
}  // namespace
