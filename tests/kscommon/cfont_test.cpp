// Bitmap fonts from a generated 24 x 10 sheet ("ABC", one 8 x 10 cell each):
// measuring, kerning, breaking and where each character is drawn in the six
// alignments, through a renderer that records its draws; TrueType fonts
// measured and broken with the DejaVu face; linking fonts.
#include "kscommon/cfont.h"

#include <gtest/gtest.h>

#include "graphicslib/freetypeFont.h"
#include "kscommon/textLayout.h"
#include "recordedDrawing.h"
#include "testsupport/log_capture.h"

namespace {
// Last selects the most recently created font and returns it. SelectFontByIndex takes its index as
// a variable, as the tests below always pass.
class FontTest : public RecordedDrawingTest {
 protected:
  TCFont& Last() {
    int index = fonts_.GetFontCount() - 1;
    fonts_.SelectFontByIndex(index);
    return *fonts_.GetCurrentFont();
  }
};

TEST_F(FontTest, MeasuresBitmapText) {
  fonts_.CreateFonts({project_.NewBitmapFont(TBitmapFontSpec().Kerning("AB=2|C=1"))});
  TCFont& font = Last();
  // Cells 8 wide, letter spacing 1, space 5, lines 10 high and 2 apart;
  // A then B come 2 closer than touching, anything after C 1 closer.
  const std::vector<std::pair<std::string, TSize>> cases = {
      {"", {0, 10}},         {"A", {8, 10}},       {"AB", {14, 10}},      {"BA", {17, 10}},
      {"CA", {15, 10}},      {"ABC", {23, 10}},    {"A A", {23, 10}},     {"AB\r\nC", {14, 22}},
      {"AB\n\rC", {14, 22}}, {"AB\n\nC", {14, 34}}, {"x", {5, 10}},        {"C\rAAA", {26, 22}},
  };
  // Worked: "A A" is 8 + 1 + 5 + 1 + 8 = 23. "x" is not in the font and measures as a space, 5.
  // Each line adds 12 after the first, so two lines are 22 and the blank line in "AB\n\nC" makes
  // 34. A lone "\r" also breaks: "AAA" is 8 + 1 + 8 + 1 + 8 = 26.
  for (const auto& [text, size] : cases) {
    TSize measured;
    font.GetTextSize(text, measured);
    EXPECT_EQ(measured, size) << text;
  }
  EXPECT_EQ(font.GetKerning(u'B', u'A'), -2);
  EXPECT_EQ(font.GetKerning(u'C', u'A'), 1);
  EXPECT_EQ(font.GetKerning(u'A', u'C'), -1);
  // 10 for the cells plus 2 between lines.
  EXPECT_EQ(font.GetLineHeight(), 12);

  TSize extent;
  font.GetLinesExtent({"A", "ABC", ""}, extent);
  // The widest line is "ABC" at 23. Three lines, the empty one included, give 10 + 2 * 12 = 34.
  EXPECT_EQ(extent, (TSize{23, 34}));
}

TEST_F(FontTest, BreaksBitmapTextAtWidthLimits) {
  // Spacing 0: "AAA" is 24 and "AAA BBB" is 24 + 5 + 24 = 53. That breaks at a limit of 53 and
  // fits at 54. "AAA BBB CCC" would be 82, so at 60 only "CCC" moves down.
  fonts_.CreateFonts({project_.NewBitmapFont(TBitmapFontSpec().Spacing(0))});
  TCFont& font = Last();
  struct TCase {
    std::string text;
    int limit;
    std::vector<std::string> lines;
  };
  // Words of three characters are 24 wide, the space 5.
  const std::vector<TCase> cases = {
      {"AAA BBB CCC", 60, {"AAA BBB", "CCC"}},
      {"AAA BBB", 53, {"AAA", "BBB"}},  // reaching the limit exactly breaks
      {"AAA BBB", 54, {"AAA BBB"}},
      {"AAAAAAAA B", 20, {"AAAAAAAA", "B"}},  // a long word is not cut
      {"A\n\nB", -1, {"A", "B"}},
      {"A\r\nB\rC", -1, {"A", "B", "C"}},
      {"A B C", -1, {"A B C"}},
      {"", -1, {""}},
      {"AB\n", -1, {"AB", ""}},
      {"\xC3\xA4 A B", 10, {"\xC3\xA4", "A", "B"}},  // characters the font lacks keep their bytes
  };
  for (const TCase& c : cases) {
    std::vector<std::string> lines;
    font.BreakTextAt(c.text, lines, c.limit);
    EXPECT_EQ(lines, c.lines) << c.text << " at " << c.limit;
  }
}

TEST_F(FontTest, BreakTextUsesTheFontsOwnLimitOnlyWhenItBreaksAutomatically) {
  // Both fonts hold a width of 30, but BreakText with no limit uses it only for the font made with
  // AutoBreak.
  fonts_.CreateFonts({project_.NewBitmapFont(TBitmapFontSpec().Spacing(0).AutoBreak(30), "auto"),
                      project_.NewBitmapFont(TBitmapFontSpec().Spacing(0).LineWidth(30), "manual")});
  std::vector<std::string> lines;
  int index = 0;
  fonts_.SelectFontByIndex(index);
  fonts_.BreakText("AAA BBB", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"AAA", "BBB"}));
  lines.clear();
  index = 1;
  fonts_.SelectFontByIndex(index);
  fonts_.BreakText("AAA BBB", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"AAA BBB"}));
}

TEST_F(FontTest, DrawsEveryAlignmentKindAroundTheAnchor) {
  fonts_.CreateFonts({project_.NewBitmapFont()});
  TCFont& font = Last();
  // "AB" is 17 wide, "C" 8; the anchor is (100, 50), the second line 12 lower.
  const std::vector<std::pair<int, std::pair<int, int>>> starts = {
      {eAlignLeft, {100, 100}},      {eAlignRight, {83, 92}},       {eAlignCentre, {92, 96}},
      {eAlignBlockLeft, {92, 92}},   {eAlignBlockRight, {91, 100}}, {eAlignBlockCentred, {100, 104}},
  };
  for (const auto& [kind, start] : starts) {
    const std::vector<TGlyphDraw> expected = {
        {0, start.first, 50}, {8, start.first + 9, 50}, {16, start.second, 62}};
    gfx_.sprites.clear();
    font.DrawText("AB\nC", kind, {100, 50}, 1.0f, TCFont::kOwnColour);
    EXPECT_EQ(Draws(), expected) << "DrawText, kind " << kind;
    gfx_.sprites.clear();
    // DrawLines, given the line widths beforehand, must place each glyph exactly as DrawText does.
    font.DrawLines({"AB", "C"}, {17, 8}, kind, {100, 50}, 1.0f, TCFont::kOwnColour);
    EXPECT_EQ(Draws(), expected) << "DrawLines, kind " << kind;
  }
  // AlignX with 6 as the kind returns 0.
  EXPECT_EQ(TCFont::AlignX(6, 100, 10, 10), 0);
  EXPECT_EQ(TCFont::AlignX(eAlignCentre, 100, 17, 17), 92);  // halves round down
  // With a width of -17, half rounds down to -9, so the result is 100 + 9 = 109.
  EXPECT_EQ(TCFont::AlignX(eAlignCentre, 100, -17, 0), 109);
}

TEST_F(FontTest, SpacesAndMissingCharactersAdvanceWithoutDrawing) {
  // "?" is not in the alphabet "A C". It advances without a draw: C lands at 8 + 1 + 6 + 1 = 16.
  fonts_.CreateFonts({project_.NewBitmapFont(TBitmapFontSpec().Alphabet("A C").SpaceWidth(6))});
  Last().DrawText("A?C", eAlignLeft, {0, 0}, 1.0f, TCFont::kOwnColour);
  // "?" falls back to the space entry: 6 wide, spacing 1 on both sides.
  EXPECT_EQ(Draws(), (std::vector<TGlyphDraw>{{0, 0, 0}, {16, 16, 0}}));
}

TEST_F(FontTest, ReportsDamagedDescriptions) {
  // Four letter rectangles for a three-character alphabet, no letters at all, a kerning entry
  // without "=", and kerning entries whose values do not parse. Each damage is logged with the
  // font's name and id.
  TLogCapture log;
  fonts_.CreateFonts({project_.NewBitmapFont(TBitmapFontSpec().Letters({{0, 0, 8, 10}, {8, 0, 8, 10}, {16, 0, 8, 10}, {0, 0, 1, 1}}),
                                             "four"),
                      project_.NewBitmapFont(TBitmapFontSpec().Letters({}), "empty"),
                      project_.NewBitmapFont(TBitmapFontSpec().Kerning("AB=3|Bx"), "ignored"),
                      project_.NewBitmapFont(TBitmapFontSpec().Kerning("ABC=2|AB=x"), "invalid")});
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Alphabet has 3 characters, but there are 4 characters", true));
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Font 'empty' (id: 2) does not have a single character."));
  EXPECT_TRUE(log.HasWarning("Invalid kerning for font 'ignored' (id: 3). Kerning is ignored."));
  EXPECT_TRUE(log.HasWarning("Invalid kerning value in font 'invalid' (id: 4) for 'ABC=2'."));
  EXPECT_TRUE(log.HasWarning("Invalid kerning value in font 'invalid' (id: 4) for 'AB=x'."));

  int index = 1;
  fonts_.SelectFontByIndex(index);
  // A font without characters has height 0, so its line height is only the spacing of 2.
  EXPECT_EQ(fonts_.GetLineHeight(), 2);  // no character: height 0, spacing 2
  index = 2;
  fonts_.SelectFontByIndex(index);
  EXPECT_EQ(fonts_.GetCurrentFont()->GetKerning(u'B', u'A'), 1);  // nothing kept, not even AB
}

TEST_F(FontTest, MeasuresAndBreaksTrueTypeText) {
  // Skipped when the DejaVu face is missing.
  if (!std::filesystem::exists(DejaVuSansPath())) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  fonts_.CreateFonts({project_.NewTrueTypeFont(TTrueTypeFontSpec().Size(20))});
  TCFont& font = Last();
  TFreetypeFont& face = *font.GetTrueTypeFont();
  // Known from the moment the font loads: the first text is placed right.
  ASSERT_GT(font.GetLineHeight(), 20);
  const int hello = face.StringWidth("Hello");
  const int world = face.StringWidth("World!");
  TSize size;
  font.GetTextSize("Hello\r\nWorld!", size);
  // Width is the wider of the two lines; height is two line heights.
  EXPECT_EQ(size, (TSize{std::max(hello, world), 2 * font.GetLineHeight()}));

  std::vector<std::string> lines;
  const int space = face.Advance(' ');
  // The limit leaves room for "Hello World! " plus 1, so "Hello World!" fits on one line and the
  // second "Hello" does not.
  font.BreakTextAt("Hello World! Hello", lines, hello + space + world + space + 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"Hello World!", "Hello"}));
  lines.clear();
  // Each word is wider than 10 and stays whole, so the two-byte UTF-8 characters are never split.
  font.BreakTextAt("H\xC3\xA9llo W\xC3\xB6rld", lines, 10);
  EXPECT_EQ(lines, (std::vector<std::string>{"H\xC3\xA9llo", "W\xC3\xB6rld"}));
}

TEST_F(FontTest, MissingTrueTypeFileIsLoggedAndMeasuresNothing) {
  TLogCapture log;
  fonts_.CreateFonts({project_.NewTrueTypeFont(TTrueTypeFontSpec().Path("/nonexistent/font.ttf"), "broken")});
  EXPECT_TRUE(log.HasError("Failed to create Freetype font 'broken' (id: 1) with font file '/nonexistent/font.ttf'"));
  // The size starts at (5, 5) so the test shows that GetTextSize overwrites it with (0, 0).
  TSize size{5, 5};
  fonts_.GetTextSize("Hello", size);
  EXPECT_EQ(size, (TSize{0, 0}));
  fonts_.DrawText("Hello", eAlignLeft, {0, 0}, 1.0f);  // nothing to draw, no crash
}

// Selecting the linking font makes the bitmap font current, so it is selected again before each
// use. Line height is 10 + the bitmap's spacing of 2.
TEST_F(FontTest, LinkingFontPassesItsWorkOnAndLeavesTheLinkedFontCurrent) {
  const TObjectHandle bitmap = project_.NewBitmapFont(TBitmapFontSpec().VerticalSpacing(2));
  TObjectHandle linking = project_.NewLinkingFont(bitmap, 0x123456);
  linking.SetInt(xmlname::VerticalLetterSpacing, 7, kWriteOnChange);
  fonts_.CreateFonts({bitmap, linking});
  fonts_.SelectFont(linking);
  ASSERT_TRUE(fonts_.GetCurrentFont()->IsLinking());
  EXPECT_EQ(fonts_.GetLineHeight(), 12);
  EXPECT_EQ(fonts_.GetCurrentFont()->GetFontObject(), bitmap);

  fonts_.SelectFont(linking);
  TSize extent;
  fonts_.GetTextExtent({"A", "A"}, extent);
  // The height is 10 + 7 + 10 = 27, using the linking font's 7 instead of the bitmap's 2.
  EXPECT_EQ(extent, (TSize{8, 27}));  // the linking font's own spacing between lines

  fonts_.SelectFont(linking);
  fonts_.DrawText("AB", eAlignLeft, {10, 20}, 1.0f);
  // The bitmap glyphs are drawn: A at 10, and B at 10 + 8 + 1 = 19.
  EXPECT_EQ(Draws(), (std::vector<TGlyphDraw>{{0, 10, 20}, {8, 19, 20}}));
}

// A font linked to itself, and two fonts linked to each other, come out with line height 0.
// Breaking, drawing and measuring on them finish without a single sprite being drawn.
TEST_F(FontTest, LinksThatComeBackEndInsteadOfRecursing) {
  TObjectHandle self = project_.NewFont("self");
  self.SetBool(xmlname::FontTrueTypeFont, true, kWriteOnChange);
  self.AddLink(xmlname::FontFont, self, false);
  TObjectHandle first = project_.NewFont("first");
  const TObjectHandle second = project_.NewLinkingFont(first, 0);
  first.SetBool(xmlname::FontTrueTypeFont, true, kWriteOnChange);
  first.AddLink(xmlname::FontFont, second, false);
  fonts_.CreateFonts({self, first, second});
  for (const TObjectHandle& font : {self, first}) {
    fonts_.SelectFont(font);
    TCFont* current = fonts_.GetCurrentFont();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetLineHeight(), 0);
    std::vector<std::string> lines;
    current->BreakText("A B", lines);
    current->DrawText("A", eAlignLeft, {0, 0}, 1.0f, TCFont::kOwnColour);
    TSize size;
    current->GetLinesExtent({"A"}, size);
  }
  EXPECT_TRUE(gfx_.sprites.empty());
}
}  // namespace
