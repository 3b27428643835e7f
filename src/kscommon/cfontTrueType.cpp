// TrueType fonts as the game uses them: lines measured, aligned and broken
// with the glyph advances of the owned TFreetypeFont, in the font's colour
// or the caller's.
#include <algorithm>

#include "graphicslib/freetypeFont.h"
#include "graphicslib/paint_control.h"
#include "kscommon/cfont.h"
#include "kscommon/textLayout.h"

namespace {
constexpr int kFullScale = 100;
}  // namespace

void TCFont::TrueTypeTextSize(const std::string& text, TSize& size) const {
  const std::vector<std::string> lines = SplitAtLineBreaks(text);
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, trueType_->StringWidth(line));
  size = {widest, trueType_->GetLineHeight() * static_cast<int>(lines.size())};
}

void TCFont::TrueTypeDrawLines(const std::vector<std::string>& lines, const std::vector<int>& widths, int kind,
                               const TPoint& position, float alpha, int colour) {
  if (colour != kOwnColour) trueType_->SetColour(colour);
  trueType_->SetAlpha(alpha);
  int block = 0;
  for (const int width : widths) block = std::max(block, width);
  // Bitmap letters are pictures, placed by the current paint control (its
  // offset and scroll); TrueType letters go where they are told, so they are
  // told the same place: a speaker's line in a scrolled scene stays over him.
  const TPaintControl* control = TPaintControl::GetCurrent();
  const TPoint at = control ? control->ViewToScreen(position) : position;
  int y = at.y;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int x = ::AlignX(kind, at.x, i < widths.size() ? widths[i] : 0, block);
    trueType_->DrawString(x, y, lines[i], kFullScale, nullptr, true);
    y += trueType_->GetLineHeight();
  }
  trueType_->SetColour(OwnColour());
}

void TCFont::TrueTypeBreak(const std::string& text, std::vector<std::string>& lines, int limit) const {
  // Code points, and the byte offset where each starts (one more at the end).
  std::vector<uint32_t> codes;
  std::vector<size_t> offsets;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* cursor = begin; cursor < end;) {
    offsets.push_back(static_cast<size_t>(cursor - begin));
    codes.push_back(NextCodePoint(cursor, end));
  }
  offsets.push_back(text.size());
  TFreetypeFont& font = *trueType_;
  const auto step = [&font](long long, uint32_t c) { return font.Advance(c); };
  for (const TLineRange& range : BreakIntoLines(codes, step, limit))
    lines.push_back(text.substr(offsets[range.begin], offsets[range.end] - offsets[range.begin]));
}
