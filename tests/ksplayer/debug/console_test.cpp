// The debug console's keys and drawing: opening only for editor projects,
// the memory chart switch, the history, the completion list under the
// prompt, the views' keys and zoom, paging, margins and the frame it draws.
#include "ksplayer/debug/console.h"

#include <filesystem>
#include <fstream>

#include "baselib/composedfileManager.h"
#include "consoleFixture.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

TEST_F(ConsoleTest, OpensWithTabOnlyForAnEditorProject) {
  // Closed: Home switches the chart but the game still gets the key.
  EXPECT_FALSE(Press(SDLK_HOME));
  EXPECT_TRUE(Console().IsMemoryChartShown());
  EXPECT_FALSE(Press(SDLK_a));
  EXPECT_TRUE(Press(SDLK_TAB));
  ASSERT_TRUE(Console().IsOpen());
  // Open: every key is the console's; Home switches the chart and moves the caret.
  Type("HELP");
  EXPECT_TRUE(Press(SDLK_HOME));
  EXPECT_FALSE(Console().IsMemoryChartShown());
  EXPECT_EQ(Console().GetCaret(), 0u);
  EXPECT_TRUE(Press(SDLK_F5));
  EXPECT_TRUE(Press(SDLK_TAB));  // no list for a complete word: closes
  EXPECT_FALSE(Console().IsOpen());
  EXPECT_EQ(Console().GetInputLine(), "HELP");

  // A packed game: Tab and Home go to the game and change nothing.
  const std::filesystem::path packed = runtime.project.Dir() / "game.kes";
  std::ofstream(packed, std::ios::binary) << "KES3 and not much more";
  {
    TLogCapture quiet;  // the container does not open: only its magic counts
    TComposedFileManager::OpenMainContainer(packed, "");
  }
  ASSERT_TRUE(IsPackedGameFile());
  EXPECT_FALSE(Press(SDLK_TAB));
  EXPECT_FALSE(Press(SDLK_HOME));
  EXPECT_FALSE(Console().IsOpen());
  EXPECT_FALSE(Console().IsMemoryChartShown());
  TComposedFileManager::CloseAll();
}

TEST_F(ConsoleTest, ClosingKeepsTheOutputAndOpeningAgainEmptiesIt) {
  Open();
  Type("HELP");
  Press(SDLK_RETURN);
  EXPECT_EQ(Console().GetOutput().size(), 49u);
  Type("SET");
  Press(SDLK_ESCAPE);  // no list: the line goes
  EXPECT_EQ(Console().GetInputLine(), "");
  Press(SDLK_TAB);
  EXPECT_FALSE(Console().IsOpen());
  EXPECT_EQ(Console().GetOutput().size(), 49u);
  Press(SDLK_TAB);
  EXPECT_TRUE(Console().GetOutput().empty());
  EXPECT_EQ(Shown().size(), 9u);  // the verbs
}

TEST_F(ConsoleTest, HistoryKeepsTwentyFiveLinesAndWrapsBothWays) {
  Open();
  for (int i = 1; i <= 26; ++i) {
    Console().SetInputLine("line" + std::to_string(i));
    Press(SDLK_ESCAPE);  // hides the verb list, so Enter runs the line
    Press(SDLK_RETURN);
  }
  ASSERT_EQ(Console().GetHistory().size(), 25u);
  EXPECT_EQ(Console().GetHistory().front(), "line2");
  // After Enter the cursor is at the oldest line: Up goes round to the newest.
  const std::vector<std::pair<int, std::string>> steps = {
      {SDLK_UP, "line26"}, {SDLK_UP, "line25"}, {SDLK_DOWN, "line26"}, {SDLK_DOWN, "line2"}, {SDLK_DOWN, "line3"}};
  for (const auto& [key, line] : steps) {
    Press(key, KMOD_LALT);
    EXPECT_EQ(Console().GetInputLine(), line);
    EXPECT_EQ(Console().GetCaret(), line.size());
    EXPECT_EQ(Console().GetShownCount(), 0u);
  }
}

TEST_F(ConsoleTest, EnterShowsTheVerbsAgainExceptAfterPrintHelpAndShowTextures) {
  const std::vector<std::pair<std::string, size_t>> cases = {
      {"PRINT SCENES", 0}, {"help", 0}, {"SHOW TEXTURES ON", 0}, {"ADD ITEM nothing", 9}, {"what", 9}};
  Open();
  for (const auto& [line, shown] : cases) {
    Console().SetInputLine(line);
    if (Console().GetShownCount() > 0) Press(SDLK_ESCAPE);
    Press(SDLK_RETURN);
    EXPECT_EQ(Console().GetShownCount(), shown) << line;
    EXPECT_EQ(Console().GetInputLine(), "") << line;
    Run("SHOW TEXTURES OFF");
  }
}

TEST_F(ConsoleTest, TypingFiltersTheListIgnoringCase) {
  Open();
  Type("s");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"SET", "SHOW"}));
  Type("e");
  EXPECT_EQ(Shown(), std::vector<std::string>{"SET"});
  Type("t");  // the word is the only match now
  EXPECT_TRUE(Shown().empty());
  Type(" ");  // a blank after the verb offers its keywords
  EXPECT_EQ(Shown().size(), 14u);
  EXPECT_EQ(Shown().front(), "CHARACTERTOOBJECT");
  Type("CON");
  EXPECT_EQ(Shown().size(), 8u);
  Press(SDLK_BACKSPACE);
  Press(SDLK_BACKSPACE);
  Press(SDLK_BACKSPACE);
  EXPECT_EQ(Shown().size(), 14u);
  // Emptying the line offers the verbs again.
  for (int i = 0; i < 4; ++i) Press(SDLK_BACKSPACE);
  EXPECT_EQ(Console().GetInputLine(), "");
  EXPECT_EQ(Shown().size(), 9u);
}

TEST_F(ConsoleTest, AcceptingACandidateReplacesTheWord) {
  TObjectHandle hero = runtime.project.Character("Hero", runtime.project.scene);
  TObjectHandle oldMan = runtime.project.Character("Old Man", runtime.project.scene);
  Open();
  Type("CHANGE ");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"CHARACTER", "SCENE"}));
  Press(SDLK_DOWN);
  Press(SDLK_RETURN);  // Enter accepts the selected row
  EXPECT_EQ(Console().GetInputLine(), "CHANGE SCENE");
  EXPECT_EQ(Console().GetCaret(), 12u);

  Console().SetInputLine("");
  Press(SDLK_ESCAPE);
  Type("CHANGE CHARACTER ");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Hero", "Old Man"}));
  Type("o");
  EXPECT_EQ(Shown(), std::vector<std::string>{"Old Man"});
  Press(SDLK_TAB);  // a name with a blank goes in quotes
  EXPECT_EQ(Console().GetInputLine(), "CHANGE CHARACTER \"Old Man\"");
  EXPECT_EQ(Console().GetCaret(), Console().GetInputLine().size());
  EXPECT_TRUE(Console().IsOpen());

  // A word typed with its opening quote is replaced quote and all.
  Press(SDLK_ESCAPE);
  EXPECT_EQ(Console().GetInputLine(), "");
  Type("CHANGE CHARACTER \"");
  EXPECT_EQ(Shown().size(), 2u);
  Type("Ol");
  EXPECT_EQ(Shown(), std::vector<std::string>{"Old Man"});
  Press(SDLK_TAB);
  EXPECT_EQ(Console().GetInputLine(), "CHANGE CHARACTER \"Old Man\"");
  (void)hero;
  (void)oldMan;
}

TEST_F(ConsoleTest, ListShowsItsRowsThenAnEllipsisAndDownStopsAtTheLastRow) {
  // Twelve rows fit: (160 - 3 * 10 - 10) / 10.
  SetGameSize(640, 160);
  ASSERT_EQ(Console().GetListRows(), 12u);
  for (int i = 0; i < 40; ++i) {
    TObjectHandle condition = runtime.project.game.CreateObject(eConditions, runtime.project.scene, SceneConditions);
    condition.SetName(TUtf8String("C" + std::to_string(10 + i)));
  }
  Open();
  Type("SET CONDITION ");
  ASSERT_EQ(Console().GetShownCount(), 40u);
  for (int i = 0; i < 15; ++i) Press(SDLK_DOWN);
  EXPECT_EQ(Console().GetSelectedRow(), 11u);
  Press(SDLK_UP);
  EXPECT_EQ(Console().GetSelectedRow(), 10u);

  runtime.graphics.Clear();
  Console().Draw();
  // Frame of 13 rows, rows above and below the selected one, the "..." row
  // in the frame colour, then the selected row.
  const int x = Console().GetMarginX() + 2 * kGlyphWidth + 14 * kGlyphWidth;  // "> " and the line
  const int top = 10 + 10 + 2;
  const int width = 3 * kGlyphWidth;
  std::vector<std::string> expected = {
      "rect (" + std::to_string(x - 1) + ",21," + std::to_string(width + 2) + ",132) colour 10526880 alpha 1.000",
      "fill (" + std::to_string(x) + "," + std::to_string(top) + "," + std::to_string(width) + ",100) colour 0 alpha 0.700",
      "fill (" + std::to_string(x) + "," + std::to_string(top + 110) + "," + std::to_string(width) +
          ",10) colour 0 alpha 0.700",
      "fill (" + std::to_string(x) + "," + std::to_string(top + 120) + "," + std::to_string(width) +
          ",10) colour 10526880 alpha 0.700",
      "fill (" + std::to_string(x) + "," + std::to_string(top + 100) + "," + std::to_string(width) +
          ",10) colour 208 alpha 0.900"};
  std::vector<std::string> drawn;
  for (const auto& draw : runtime.graphics.draws)
    if (draw.kind != TRecordingGraphics::eSprite && draw.source.x == x - (draw.kind == TRecordingGraphics::eOutline))
      drawn.push_back(draw.text);
  EXPECT_EQ(drawn, expected);
}

TEST_F(ConsoleTest, KeypadMovesAndZoomsTheTextureView) {
  Open();
  Press(SDLK_KP_8);
  Press(SDLK_KP_4);
  EXPECT_EQ(Console().GetTextureOffsetX(), 30);
  EXPECT_EQ(Console().GetTextureOffsetY(), 30);
  Press(SDLK_KP_7);
  EXPECT_FLOAT_EQ(Console().GetZoom(), 2.6f);
  EXPECT_EQ(Console().GetTextureOffsetX(), 28);
  EXPECT_EQ(Console().GetTextureOffsetY(), 28);
  Press(SDLK_KP_2);
  Press(SDLK_KP_6);
  EXPECT_EQ(Console().GetTextureOffsetX(), -2);
  EXPECT_EQ(Console().GetTextureOffsetY(), -2);
  // The zoom never reaches 0, however often it shrinks.
  for (int i = 0; i < 40; ++i) Press(SDLK_KP_9);
  EXPECT_GT(Console().GetZoom(), 0.05f);
  EXPECT_LT(Console().GetZoom(), 0.15f);
}

TEST_F(ConsoleTest, PagesOfTheOutputAndTheViewIndex) {
  Open();
  Type("HELP");
  Press(SDLK_RETURN);  // 49 lines, 46 to a page
  Console().Draw();
  EXPECT_EQ(Console().GetOutputPage(), 0);
  Press(SDLK_END, KMOD_LCTRL);
  Console().Draw();
  EXPECT_EQ(Console().GetOutputPage(), 1);
  Press(SDLK_PAGEDOWN);
  Console().Draw();
  EXPECT_EQ(Console().GetOutputPage(), 1);
  Press(SDLK_PAGEUP);
  Press(SDLK_PAGEUP);
  EXPECT_EQ(Console().GetOutputPage(), 0);

  // The texture view counts pages: one holds the font's sheet.
  Run("SHOW TEXTURES ON");
  ASSERT_EQ(runtime.graphics.GetTexturePageCount(), 1);
  Press(SDLK_END, KMOD_RCTRL);
  EXPECT_EQ(Console().GetViewIndex(), 0);
  Press(SDLK_PAGEDOWN);
  EXPECT_EQ(Console().GetViewIndex(), 0);
  runtime.graphics.Clear();
  Console().Draw();
  // The page on the output background, offset one line below its heading.
  bool pageDrawn = false;
  for (const auto& draw : runtime.graphics.draws)
    pageDrawn = pageDrawn || (draw.kind == TRecordingGraphics::eFill && draw.colour == 0xFF0000 &&
                              draw.source.x == 9 && draw.source.y == 29);
  EXPECT_TRUE(pageDrawn);
}

TEST_F(ConsoleTest, MarginsFollowTheGameWidth) {
  const std::vector<std::pair<int, int>> cases = {{1280, 30}, {1024, 30}, {1023, 20}, {800, 20}, {799, 10}, {640, 10}};
  for (const auto& [width, margin] : cases) {
    SetGameSize(width, 480);
    EXPECT_EQ(Console().GetMarginX(), margin) << width;
    EXPECT_EQ(Console().GetMarginY(), margin) << width;
  }
}

TEST_F(ConsoleTest, DrawsThePromptAndTheOutputOverTheGame) {
  Console().Draw();
  EXPECT_TRUE(runtime.graphics.draws.empty());  // closed: nothing
  Open();
  Type("HELP");
  Press(SDLK_RETURN);
  runtime.graphics.Clear();
  Console().Draw();
  ASSERT_GE(runtime.graphics.draws.size(), 3u);
  EXPECT_EQ(runtime.graphics.draws[0].text, "fill (0,10,640,10) colour 10485760 alpha 0.700");
  // The prompt's first glyph at the margins.
  EXPECT_EQ(runtime.graphics.draws[1].dest.x, 10.0f);
  EXPECT_EQ(runtime.graphics.draws[1].dest.y, 10.0f);
  // The output's background under the command line: 46 of the 49 lines.
  bool output = false;
  for (const auto& draw : runtime.graphics.draws)
    output = output || draw.text == "fill (0,20,640,460) colour 16711680 alpha 0.600";
  EXPECT_TRUE(output);

  // A line wider than four fifths of the game scrolls half a game left: the
  // caret after 100 characters stands at 10 + 12 + 600 - 320.
  Type(std::string(100, 'x'));
  runtime.graphics.Clear();
  Console().Draw();
  const int caretGlyph = ('_' - 33) * kGlyphWidth;
  std::vector<float> carets;
  for (const auto& draw : runtime.graphics.Sprites())
    if (draw.source.x == caretGlyph) carets.push_back(draw.dest.x);
  EXPECT_EQ(carets, std::vector<float>{302.0f});
}

}  // namespace
