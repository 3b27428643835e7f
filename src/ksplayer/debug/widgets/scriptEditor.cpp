// The script editor's text, layout, caret, selection and events.
#include "ksplayer/debug/widgets/scriptEditor.h"

#include <algorithm>
#include <cctype>

#include "ksplayer/debug/widgets/widgetCanvas.h"

namespace debugkit {

namespace {

// Each line keeps this character as its last one, so line lengths and glyph indices both count it.
constexpr char kLineBreak = '\n';
constexpr int kGutterColour = 0x525252;
constexpr int kBackgroundColour = 0x323232;
constexpr int kSelectionColour = 0xFFFFFF;

// The cast avoids passing a negative char to isalnum. Only letters and digits count, so an
// underscore ends a word.
bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// For "ab\ncd" the lines are "ab\n" and "cd". A final break adds no empty line, and empty text
// leaves no lines at all, so lineCount_ is 0.
void ScriptEditor::SetText(const std::string& text) {
  lines_.clear();
  size_t start = 0;
  while (start < text.size()) {
    const size_t lineBreak = text.find(kLineBreak, start);
    const size_t end = lineBreak == std::string::npos ? text.size() : lineBreak + 1;
    lines_.push_back(text.substr(start, end - start));
    start = end;
  }
  glyphRects_.clear();
  // Line starts come first because LayoutGlyphs sizes the gutter from lineCount_.
  UpdateLineStarts();
  LayoutGlyphs();
}

void ScriptEditor::UpdateLineStarts() {
  lineStarts_.clear();
  // Starts are running character totals, break included, so they index glyphRects_: lines "ab\n"
  // and "cd" start at 0 and 3.
  int start = 0;
  for (const std::string& line : lines_) {
    lineStarts_.push_back(start);
    start += static_cast<int>(line.size());
  }
  lineCount_ = static_cast<int>(lines_.size());
}

void ScriptEditor::LayoutGlyphs() {
  // The font's line block leaves out lines above the top and gives the line
  // number a rectangle too, so the characters are laid out here one line at
  // a time: index = line start + column, for every line.
  TWidgetCanvas& canvas = WidgetCanvas();
  glyphRects_.clear();
  // The text begins right of the line-number gutter. Line i sits at scroll_ plus i line heights,
  // so a negative scroll_ moves lines up.
  const int gutter = canvas.LineNumberGutter(lineCount_);
  const int lineHeight = canvas.LineHeight();
  for (size_t i = 0; i < lines_.size(); ++i)
    canvas.LayoutLine(static_cast<int>(textX_) + gutter, static_cast<int>(scroll_) + static_cast<int>(i) * lineHeight,
                      lines_[i], glyphRects_);
}

int ScriptEditor::LineLength(int line) const {
  // Lines out of range count as length 0, so the caret moves may ask about any line.
  return line >= 0 && line < lineCount_ ? static_cast<int>(lines_[static_cast<size_t>(line)].size()) : 0;
}

ScriptEditor::TPosition ScriptEditor::PositionAt(float px, float py) const {
  // A point on a character's right half counts for the position after it.
  const int x = static_cast<int>(px + static_cast<float>(WidgetCanvas().TextWidth("0")) / 2);
  const float y = py;
  if (glyphRects_.empty()) return {};
  if (y < glyphRects_.front().y) return {};
  TPosition position;
  TPosition previous;
  for (size_t i = 0; i < glyphRects_.size(); ++i) {
    const TRectF& rect = glyphRects_[i];
    if (Contains(rect, static_cast<float>(x), y)) return position;
    // The point lies right of the line before this one: its line break.
    if (rect.y > y) return previous;
    previous = position;
    const int line = position.line;
    // Once past a line's break, the next glyph starts the next line. For "ab\n", column 2 gives 2
    // + 1 >= 3 with a break at the end, so the next glyph becomes {1, 0}.
    if (line < lineCount_ && position.column + 1 >= LineLength(line) &&
        lines_[static_cast<size_t>(line)].back() == kLineBreak)
      position = {line + 1, 0};
    else
      ++position.column;
  }
  // A point past every glyph answers the last glyph's own position.
  return previous;
}

void ScriptEditor::CaretLeft() {
  if (--caret_.column >= 0) return;
  if (caret_.line == 0) {
    caret_ = {};
    return;
  }
  --caret_.line;
  caret_.column = LineLength(caret_.line);
}

void ScriptEditor::CaretUp() {
  caret_.line = std::max(caret_.line - 1, 0);
  // The column is kept but clamped to the new line's length.
  caret_.column = std::min(caret_.column, LineLength(caret_.line));
}

void ScriptEditor::CaretRight() {
  // The column may reach the line's length. One step further moves to the next line's start, or
  // stays at the end on the last line.
  if (++caret_.column <= LineLength(caret_.line)) return;
  if (caret_.line + 1 < lineCount_) {
    caret_ = {caret_.line + 1, 0};
  } else {
    caret_.column = LineLength(caret_.line);
  }
}

void ScriptEditor::CaretDown() {
  // The outer max keeps the line at 0 when there are no lines, where the min alone would give -1.
  caret_.line = std::max(std::min(caret_.line + 1, lineCount_ - 1), 0);
  caret_.column = std::min(caret_.column, LineLength(caret_.line));
}

void ScriptEditor::InsertCharacter(char c) {
  // Typing into an empty editor creates the first line.
  if (lines_.empty()) lines_.emplace_back();
  caret_.line = std::clamp(caret_.line, 0, static_cast<int>(lines_.size()) - 1);
  std::string& line = lines_[static_cast<size_t>(caret_.line)];
  // Never after the line's break: the break stays the line's last character.
  const int room = static_cast<int>(line.size()) - (!line.empty() && line.back() == kLineBreak ? 1 : 0);
  const int column = std::clamp(caret_.column, 0, room);
  // glyphRects_ is not rebuilt here; Draw lays the glyphs out again.
  line.insert(static_cast<size_t>(column), 1, c);
  caret_.column = column + 1;
  // The lines after it start one character later now.
  UpdateLineStarts();
}

// The word grows out both ways from the column. For "foo bar" at column 5 the caret goes to 4 and
// the selection end to 7. On a non-word character both stay put, giving an empty selection.
void ScriptEditor::SelectWordAt(TPosition position) {
  if (position.line < 0 || position.line >= lineCount_) return;
  const std::string& line = lines_[static_cast<size_t>(position.line)];
  const int length = static_cast<int>(line.size());
  int first = std::min(position.column, length);
  while (first > 0 && IsWordCharacter(line[static_cast<size_t>(first - 1)])) --first;
  int last = std::min(position.column, length);
  while (last < length && IsWordCharacter(line[static_cast<size_t>(last)])) ++last;
  caret_ = {position.line, first};
  selectionEnd_ = {position.line, last};
}

void ScriptEditor::Draw() {
  TWidgetCanvas& canvas = WidgetCanvas();
  canvas.SetScissor(GetLocalRect());
  // The gutter's width is the first glyph's x, taken from the previous layout. The
  // half-transparent background is then drawn over the whole area.
  if (!glyphRects_.empty()) canvas.FillRect({0, 0, glyphRects_.front().x, height}, kGutterColour, 0.5f);
  canvas.FillRect({0, 0, width, height}, kBackgroundColour, 0.5f);
  // Laying out every frame picks up scroll and font-size changes before MarkSelection reads the
  // rectangles.
  LayoutGlyphs();
  canvas.DrawLineBlock(static_cast<int>(textX_), static_cast<int>(scroll_), static_cast<int>(height), lines_);
  MarkSelection();
  canvas.DisableScissor();
}

void ScriptEditor::MarkSelection() {
  // A text position becomes a glyph index as its line start plus its column; lines out of range
  // give -1.
  auto index = [&](TPosition p) {
    if (p.line < 0 || p.line >= lineCount_) return -1;
    return lineStarts_[static_cast<size_t>(p.line)] + p.column;
  };
  const int first = index(caret_);
  const int last = index(selectionEnd_);
  // A selection whose end lies before the caret, as after a drag upward, is not marked.
  if (first < 0 || last < first) return;
  TWidgetCanvas& canvas = WidgetCanvas();
  for (int i = first; i <= last; ++i) {
    if (i >= static_cast<int>(glyphRects_.size())) break;
    const TRectF& rect = glyphRects_[static_cast<size_t>(i)];
    // The end index gets a one-pixel caret bar at its left edge, and the indices before it get a
    // translucent fill. When caret and end are equal, only the bar is drawn.
    if (i == last)
      canvas.FillRect({rect.x, rect.y, 1, rect.height}, kSelectionColour, 1.0f);
    else
      canvas.FillRect(rect, kSelectionColour, 0.4f);
  }
}

void ScriptEditor::HandleEvent(TWidgetEvent& event) {
  switch (event.kind) {
    case TWidgetEvent::kKeyDown:
      switch (event.keyCode) {
        case kKeyLeft: CaretLeft(); break;
        case kKeyUp: CaretUp(); break;
        case kKeyRight: CaretRight(); break;
        case kKeyDown: CaretDown(); break;
        // Backspace returns at once: the text, the caret and the selection end stay as they were.
        case kKeyBackspace: return;
        default: {
          // Characters only: codes of other keys (shift, function keys)
          // would insert their low byte as something nobody typed.
          const int code = event.keyCode;
          // Tab and codes 32 to 255 other than 127 are inserted. Returning here leaves
          // selectionEnd_ where it was.
          if (code == '\t' || (code >= 32 && code < 256 && code != 127)) InsertCharacter(static_cast<char>(code));
          return;
        }
      }
      // Arrow keys collapse the selection onto the caret.
      selectionEnd_ = caret_;
      break;
    case TWidgetEvent::kButtonDown:
      // Asking for the focus first lets later key events reach the editor.
      RequestFocus();
      caret_ = selectionEnd_ = PositionAt(static_cast<float>(event.x), static_cast<float>(event.y));
      break;
    case TWidgetEvent::kMotion:
      // Motion moves the selection end only while the left button is held.
      if (!(event.buttons & TWidgetEvent::kLeftButton)) break;
      [[fallthrough]];
    case TWidgetEvent::kButtonUp:
      selectionEnd_ = PositionAt(static_cast<float>(event.x), static_cast<float>(event.y));
      break;
    case TWidgetEvent::kDoubleClick:
      SelectWordAt(PositionAt(static_cast<float>(event.x), static_cast<float>(event.y)));
      break;
    case TWidgetEvent::kEnter: WidgetCanvas().SetPointer(kTextPointer); break;
    case TWidgetEvent::kLeave: WidgetCanvas().SetPointer(kArrowPointer); break;
    case TWidgetEvent::kWheelDown:
    case TWidgetEvent::kWheelUp: {
      const bool up = event.kind == TWidgetEvent::kWheelUp;
      if (event.modifiers & kFontSizeModifier) {
        // The size changes by one per wheel event, whatever the delta.
        fontSize_ += up ? 1 : -1;
        WidgetCanvas().SetFontSize(fontSize_);
      } else {
        scroll_ += up ? static_cast<float>(event.wheelDelta) : -static_cast<float>(event.wheelDelta);
      }
      break;
    }
    default: break;
  }
  // Clamping after every event keeps scroll_ at 0 or below, so the first line never moves down
  // past the top.
  scroll_ = std::min(scroll_, 0.0f);
}

}  // namespace debugkit
