// The script editor of the debug widget kit: a multi-line text with line
// numbers in the debug font, a caret and a selection set with the pointer
// or the arrow keys, typed characters, wheel scrolling and Ctrl+wheel font
// sizes. Lines keep their line break (0x0A) at their end, all but the last.
#pragma once

#include <string>
#include <vector>

#include "graphicslib/rect_ops.h"
#include "ksplayer/debug/widgets/component.h"

namespace debugkit {

class ScriptEditor : public Component {
 public:
  // Arrow key codes of the kit's key events, and the one key that edits
  // nothing.
  static constexpr int kKeyLeft = 314;
  static constexpr int kKeyUp = 315;
  static constexpr int kKeyRight = 316;
  static constexpr int kKeyDown = 317;
  static constexpr int kKeyBackspace = 8;
  // Modifier bit of the wheel that sizes the font.
  static constexpr int kFontSizeModifier = 1;

  struct TPosition {
    int line = 0;
    int column = 0;
    friend bool operator==(const TPosition&, const TPosition&) = default;
  };

  void SetText(const std::string& text);
  // The text position of a point: the character under it, or after it on
  // its right half.
  TPosition PositionAt(float x, float y) const;
  void CaretLeft();
  void CaretRight();
  void CaretUp();
  void CaretDown();

  void Draw() override;
  void HandleEvent(TWidgetEvent& event) override;

  int GetLineCount() const { return lineCount_; }
  const std::vector<std::string>& GetLines() const { return lines_; }
  const std::vector<int>& GetLineStarts() const { return lineStarts_; }
  const std::vector<TRectF>& GetGlyphRects() const { return glyphRects_; }
  TPosition GetCaret() const { return caret_; }
  TPosition GetSelectionEnd() const { return selectionEnd_; }
  void SetCaret(TPosition caret) { caret_ = caret; }
  float GetScroll() const { return scroll_; }
  int GetFontSize() const { return fontSize_; }

 private:
  // Lays out every line (drawn or not) so each character has its rectangle.
  void LayoutGlyphs();
  void UpdateLineStarts();
  int LineLength(int line) const;
  void InsertCharacter(char c);
  void SelectWordAt(TPosition position);
  void MarkSelection();

  int lineCount_ = 0;
  std::vector<int> lineStarts_;
  TPosition caret_;
  TPosition selectionEnd_;
  std::vector<TRectF> glyphRects_;
  std::vector<std::string> lines_;
  float textX_ = 0;
  float scroll_ = 0;
  int fontSize_ = 16;
};

}  // namespace debugkit
