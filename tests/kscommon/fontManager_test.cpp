// The font manager: selection by object and by index, the calls on the
// current font, wrapping a list of lines, and the two text signals.
#include "kscommon/fontManager.h"

#include <gtest/gtest.h>

#include "kscommon/cfont.h"
#include "recordedDrawing.h"

namespace {
using FontManagerTest = RecordedDrawingTest;

// Selection takes the index by reference and writes back the index it chose.
TEST_F(FontManagerTest, IndexesWrapAroundTheFonts) {
  int index = 3;
  fonts_.SelectFontByIndex(index);
  EXPECT_EQ(index, 3);  // no fonts: nothing selected, the index stays
  EXPECT_EQ(fonts_.GetCurrentFont(), nullptr);

  std::vector<TObjectHandle> objects;
  // Font i has vertical spacing i, so its line height is the 10-pixel cell plus i, checked below
  // as 10 + selected.
  for (int i = 0; i < 5; ++i) objects.push_back(project_.NewBitmapFont(TBitmapFontSpec().VerticalSpacing(i), "f" + std::to_string(i)));
  fonts_.CreateFonts(objects);
  // Making the fonts selects none of them.
  EXPECT_EQ(fonts_.GetCurrentFont(), nullptr);
  // Both negative indexes tested give the last font, 4, while indexes past the end wrap: 5 gives 0
  // and 7 gives 2.
  const std::vector<std::pair<int, int>> cases = {{-1, 4}, {-7, 4}, {7, 2}, {5, 0}, {0, 0}, {3, 3}};
  for (const auto& [given, selected] : cases) {
    int i = given;
    fonts_.SelectFontByIndex(i);
    EXPECT_EQ(i, selected) << given;
    EXPECT_EQ(fonts_.GetCurrentFont()->GetFontObject(), objects[selected]) << given;
    EXPECT_EQ(fonts_.GetLineHeight(), 10 + selected);
  }
}

TEST_F(FontManagerTest, SelectingAnObjectWithoutFontLeavesNoneCurrent) {
  const TObjectHandle font = project_.NewBitmapFont();
  fonts_.CreateFonts({font});
  fonts_.SelectFont(font);
  // 12 is the 10-pixel cell plus the default vertical spacing of 2.
  EXPECT_EQ(fonts_.GetLineHeight(), 12);
  // This object never went through CreateFonts, so no font exists for it and selecting it clears
  // the current one.
  fonts_.SelectFont(project_.NewFont("not made"));
  EXPECT_EQ(fonts_.GetCurrentFont(), nullptr);
  EXPECT_EQ(fonts_.GetLineHeight(), 0);
  // The size starts at 1,1 to show that the calls overwrite it with zeros.
  TSize size{1, 1};
  fonts_.GetTextSize("AB", size);
  EXPECT_EQ(size, (TSize{0, 0}));
  fonts_.GetTextExtent({"AB"}, size);
  EXPECT_EQ(size, (TSize{0, 0}));
  std::vector<std::string> lines{"kept"};
  fonts_.BreakText("A B", lines);
  fonts_.WrapLines(lines, 1);
  EXPECT_EQ(lines, std::vector<std::string>{"kept"});
  fonts_.DrawText("AB", 0, {0, 0}, 1.0f);
  fonts_.DrawLines({"AB"}, {17}, 0, {0, 0}, 1.0f);
  EXPECT_TRUE(gfx_.sprites.empty());
}

TEST_F(FontManagerTest, WrapsEachLineOnceAtTheGivenLimit) {
  // With no letter spacing each letter is 8 wide and a space 5. "AAA BBB" is 53 and fits in 60,
  // while adding " CCC" would make 82, so the break goes there. The font's own width of 10 plays
  // no part.
  fonts_.CreateFonts({project_.NewBitmapFont(TBitmapFontSpec().Spacing(0).AutoBreak(10))});
  int first = 0;
  fonts_.SelectFontByIndex(first);
  std::vector<std::string> lines{"AAA BBB CCC", "A", "AAA\nB"};
  fonts_.WrapLines(lines, 60);
  EXPECT_EQ(lines, (std::vector<std::string>{"AAA BBB", "CCC", "A", "AAA", "B"}));
}

TEST_F(FontManagerTest, TextSignalsDrawCentredOnTheirPosition) {
  fonts_.CreateFonts({project_.NewBitmapFont()});
  int index = 0;
  fonts_.SelectFontByIndex(index);
  struct TCase {
    int code;
    std::string text;
    int replyCode;
    std::vector<TGlyphDraw> draws;
  };
  // "AB" starts at 100 - 17 / 2 = 92 in whole numbers, and B at 101, that is 92 plus A's 8 plus a
  // spacing of 1. "C" starts at 100 - 8 / 2 = 96, on the second line at 50 + 12 = 62.
  const std::vector<TCase> cases = {
      // The whole text, each line centred on x: "AB" is 17 wide, "C" 8.
      {kSignalDrawText, "AB\nC", kSignalDrawText, {{0, 92, 50}, {8, 101, 50}, {16, 96, 62}}},
      {kSignalDrawText, "", kSignalDrawText, {}},
      // Lines without the empty ones.
      {kSignalDrawTextLines, "\n\nA\n\nB", kSignalDrawTextLines, {{0, 96, 50}, {8, 96, 62}}},
      {4113, "AB", 0, {}},
  };
  for (const TCase& c : cases) {
    // The sprites are cleared so each case sees only its own draws.
    gfx_.sprites.clear();
    TSignalMessage message(c.code, 100, 50);
    message.text = c.text;
    TSignalMessage reply;
    fonts_.OnSignal(message, reply);
    EXPECT_EQ(reply.code, c.replyCode) << c.code << " " << c.text;
    EXPECT_EQ(Draws(), c.draws) << c.code << " " << c.text;
  }
}
}  // namespace
