// The widget kit's script editor: lines kept with their breaks, caret steps,
// the text position of a point, selecting by pointer, word and keys, typed
// characters, the wheel, and what it draws. Letters are 8 x 16 pixels; the
// line-number gutter of fewer than 100 lines is "00" wide, 16 pixels.
#include "ksplayer/debug/widgets/scriptEditor.h"

#include <gtest/gtest.h>

#include "recordingCanvas.h"

namespace {

using namespace debugkit;
using TPosition = ScriptEditor::TPosition;

constexpr int kGutter = 16;

class ScriptEditorTest : public ::testing::Test {
 protected:
  ScriptEditorTest() {
    editor.width = 400;
    editor.height = 200;
  }
  void Send(int kind, int x = 0, int y = 0, int modifiers = 0, int buttons = 0) {
    TWidgetEvent event(kind);
    event.x = x, event.y = y, event.modifiers = modifiers, event.buttons = buttons;
    editor.SendEvent(event);
  }
  void Key(int code) {
    TWidgetEvent event(TWidgetEvent::kKeyDown);
    event.keyCode = code;
    editor.SendEvent(event);
  }
  void Wheel(int kind, int delta, int modifiers = 0) {
    TWidgetEvent event(kind);
    event.wheelDelta = delta, event.modifiers = modifiers;
    editor.SendEvent(event);
  }
  // The middle of the character at (line, column).
  static int X(int column) { return kGutter + column * TRecordingCanvas::kLetterWidth + 2; }
  static int Y(int line) { return line * TRecordingCanvas::kLineHeight + 8; }

  TRecordingCanvas canvas;
  ScriptEditor editor;
};

TEST_F(ScriptEditorTest, LinesKeepTheirBreaks) {
  struct TCase {
    std::string text;
    std::vector<std::string> lines;
    std::vector<int> starts;
  };
  const std::vector<TCase> cases = {
      {"", {}, {}},
      {"one", {"one"}, {0}},
      {"one\n", {"one\n"}, {0}},
      {"a\nbc\ndef", {"a\n", "bc\n", "def"}, {0, 2, 5}},
      {"\n\nx", {"\n", "\n", "x"}, {0, 1, 2}},
  };
  for (const TCase& c : cases) {
    editor.SetText(c.text);
    EXPECT_EQ(editor.GetLines(), c.lines) << c.text;
    EXPECT_EQ(editor.GetLineStarts(), c.starts) << c.text;
    EXPECT_EQ(editor.GetLineCount(), static_cast<int>(c.lines.size()));
    // One rectangle per character, the breaks included.
    EXPECT_EQ(editor.GetGlyphRects().size(), c.text.size()) << c.text;
  }
  editor.SetText("a\nbc\ndef");
  EXPECT_EQ(editor.GetGlyphRects()[3], (TRectF{kGutter + 8, 16, 8, 16}));
}

TEST_F(ScriptEditorTest, CaretStepsOverTheLines) {
  editor.SetText("ab\ncdef\ng");
  struct TCase {
    TPosition from;
    void (ScriptEditor::*step)();
    TPosition to;
  };
  const std::vector<TCase> cases = {
      {{0, 0}, &ScriptEditor::CaretLeft, {0, 0}},
      {{1, 0}, &ScriptEditor::CaretLeft, {0, 3}},  // the previous line's length, its break counted
      {{1, 2}, &ScriptEditor::CaretLeft, {1, 1}},
      {{1, 4}, &ScriptEditor::CaretUp, {0, 3}},
      {{0, 1}, &ScriptEditor::CaretUp, {0, 1}},
      {{0, 3}, &ScriptEditor::CaretRight, {1, 0}},
      {{0, 2}, &ScriptEditor::CaretRight, {0, 3}},
      {{2, 1}, &ScriptEditor::CaretRight, {2, 1}},  // the end of the last line stays
      {{2, 0}, &ScriptEditor::CaretDown, {2, 0}},   // so does the last line
      {{0, 3}, &ScriptEditor::CaretDown, {1, 3}},
      {{1, 5}, &ScriptEditor::CaretDown, {2, 1}},
  };
  for (const TCase& c : cases) {
    editor.SetCaret(c.from);
    (editor.*c.step)();
    EXPECT_EQ(editor.GetCaret(), c.to) << c.from.line << ":" << c.from.column;
  }
}

TEST_F(ScriptEditorTest, PositionOfAPoint) {
  editor.SetText("a\nbc\ndef");
  const std::vector<std::tuple<int, int, TPosition>> cases = {
      {X(0) - 2, Y(0), {0, 0}},                // left half of "a"
      {X(0) + 4, Y(0), {0, 1}},                // right half: after it, the break
      {X(1), Y(1), {1, 1}},                    // "c"
      {300, Y(1), {1, 2}},                     // right of a line: its break
      {X(0), -5, {0, 0}},                      // above the text
      {300, 150, {2, 2}},                      // below everything: the last character
  };
  for (const auto& [x, y, position] : cases)
    EXPECT_EQ(editor.PositionAt(static_cast<float>(x), static_cast<float>(y)), position) << x << "," << y;
}

TEST_F(ScriptEditorTest, PointerSelectsAndDrawingMarksTheSelection) {
  editor.SetText("local x = 1\nprint(x)\n");
  Send(TWidgetEvent::kButtonDown, X(6), Y(0));
  EXPECT_EQ(editor.GetCaret(), (TPosition{0, 6}));
  Send(TWidgetEvent::kMotion, X(2), Y(1));  // no button held: nothing
  EXPECT_EQ(editor.GetSelectionEnd(), (TPosition{0, 6}));
  Send(TWidgetEvent::kMotion, X(2), Y(1), 0, TWidgetEvent::kLeftButton);
  EXPECT_EQ(editor.GetSelectionEnd(), (TPosition{1, 2}));
  Send(TWidgetEvent::kButtonUp, X(8), Y(0));
  EXPECT_EQ(editor.GetSelectionEnd(), (TPosition{0, 8}));

  canvas.calls.clear();
  editor.Draw();
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{
                              "scissor (0,0,400,200)",
                              "fill (0,0,16,200) 525252 0.50",
                              "fill (0,0,400,200) 323232 0.50",
                              "lines at 0,0 to 200: 2",
                              "fill (64,0,8,16) FFFFFF 0.40",
                              "fill (72,0,8,16) FFFFFF 0.40",
                              "fill (80,0,1,16) FFFFFF 1",
                              "no scissor",
                          }));
  // A selection end before the caret marks nothing.
  Send(TWidgetEvent::kButtonUp, X(1), Y(0));
  canvas.calls.clear();
  editor.Draw();
  EXPECT_EQ(canvas.Calls("fill").size(), 2u);
}

TEST_F(ScriptEditorTest, DoubleClickSelectsTheWordUpToTheBlankAfterIt) {
  editor.SetText("one two three\n");
  Send(TWidgetEvent::kDoubleClick, X(5), Y(0));
  EXPECT_EQ(editor.GetCaret(), (TPosition{0, 4}));
  EXPECT_EQ(editor.GetSelectionEnd(), (TPosition{0, 7}));  // the blank after "two"
  Send(TWidgetEvent::kDoubleClick, X(0), Y(0));
  EXPECT_EQ(editor.GetCaret(), (TPosition{0, 0}));
  EXPECT_EQ(editor.GetSelectionEnd(), (TPosition{0, 3}));
}

TEST_F(ScriptEditorTest, KeysMoveTheCaretAndTypeCharacters) {
  editor.SetText("ab\ncd");
  editor.SetCaret({0, 1});
  Key(ScriptEditor::kKeyRight);
  EXPECT_EQ(editor.GetSelectionEnd(), (TPosition{0, 2}));
  Key(ScriptEditor::kKeyDown);
  EXPECT_EQ(editor.GetCaret(), (TPosition{1, 2}));
  Key(ScriptEditor::kKeyBackspace);  // deletes nothing
  Key(306);                          // a key that is no character
  EXPECT_EQ(editor.GetLines(), (std::vector<std::string>{"ab\n", "cd"}));
  editor.SetCaret({0, 1});
  Key('X');
  EXPECT_EQ(editor.GetLines(), (std::vector<std::string>{"aXb\n", "cd"}));
  EXPECT_EQ(editor.GetCaret(), (TPosition{0, 2}));
  // The next line starts one character later now.
  EXPECT_EQ(editor.GetLineStarts(), (std::vector<int>{0, 4}));
  // A character never goes after a line's break.
  editor.SetCaret({0, 4});
  Key('!');
  EXPECT_EQ(editor.GetLines()[0], "aXb!\n");
}

TEST_F(ScriptEditorTest, WheelScrollsUpToTheTopAndSizesTheFontWithTheModifier) {
  editor.SetText("x");
  Wheel(TWidgetEvent::kWheelDown, 40);
  EXPECT_EQ(editor.GetScroll(), -40);
  Wheel(TWidgetEvent::kWheelUp, 30);
  EXPECT_EQ(editor.GetScroll(), -10);
  Wheel(TWidgetEvent::kWheelUp, 30);
  EXPECT_EQ(editor.GetScroll(), 0);  // never above the top
  Wheel(TWidgetEvent::kWheelDown, 40, ScriptEditor::kFontSizeModifier);
  Wheel(TWidgetEvent::kWheelUp, 40, ScriptEditor::kFontSizeModifier);
  Wheel(TWidgetEvent::kWheelUp, 40, ScriptEditor::kFontSizeModifier);
  EXPECT_EQ(editor.GetFontSize(), 17);
  EXPECT_EQ(editor.GetScroll(), 0);
  Send(TWidgetEvent::kEnter);
  Send(TWidgetEvent::kLeave);
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"font size 15", "font size 16", "font size 17", "pointer text",
                                                    "pointer arrow"}));
}

}  // namespace
