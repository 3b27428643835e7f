// Bitmap fonts: characters looked up in the font's table, spaced by letter
// spacing or kerning, measured, broken into lines and drawn as parts of the
// font picture.
#include <algorithm>

#include "baselib/utf8decode.h"
#include "kscommon/cfont.h"
#include "kscommon/textLayout.h"

namespace {
// Passed as the tint of every drawn letter, so bitmap letters keep the colours of the font
// picture.
constexpr int kNoTint = 0xFFFFFF;
}  // namespace

// An unknown character gets the entry with the lowest code in the table.
const TFontChar& TCFont::GetCharInfo(char16_t c) const {
  const auto found = chars_.find(c);
  // The table always holds the space, so it is never empty.
  return found != chars_.end() ? found->second : chars_.begin()->second;
}

// Looks for the exact pair first, then for a value that applies after the earlier character
// whatever follows. For 'A' then 'V' the pair key is 0x00560041. If neither key is found, the
// plain letter spacing applies.
int TCFont::PairSpacing(int spacing, uint32_t earlier, char16_t later) const {
  if (kerning_.empty()) return spacing;
  auto found = kerning_.find(earlier | (static_cast<uint32_t>(later) << 16));
  if (found == kerning_.end()) found = kerning_.find(earlier);
  // A kerning value n brings the two characters n pixels closer than touching.
  return found != kerning_.end() ? -found->second : spacing;
}

// The later character comes first here; the arguments are swapped on the way to PairSpacing.
int TCFont::GetKerning(char16_t later, char16_t earlier) const { return PairSpacing(LetterSpacing(), earlier, later); }

// Gives the pixels the pen moves for c: its advance, plus the gap after the previous character. A
// negative previous marks the start of a line, where no gap is added. With advance 10, spacing 2
// and no kerning, the step after 'A' is 12.
int TCFont::BitmapStep(int spacing, long long previous, char16_t c) const {
  const int advance = GetCharInfo(c).advance;
  return previous < 0 ? advance : advance + PairSpacing(spacing, static_cast<uint32_t>(previous), c);
}

void TCFont::BitmapTextSize(const std::u16string& text, TSize& size) const {
  const int spacing = LetterSpacing();
  // With fontHeight_ 20 and vertical spacing 4, "ab\ncd" measures 44 high.
  const int lineStep = VerticalSpacing() + fontHeight_;
  int height = fontHeight_;
  int lineWidth = 0;
  int widest = 0;
  long long previous = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsLineBreak(c)) {
      // When IsBreakPartner accepts the next unit, the two units count as a single break.
      if (i + 1 < text.size() && IsBreakPartner(c, text[i + 1])) ++i;
      widest = std::max(widest, lineWidth);
      lineWidth = 0;
      height += lineStep;
      // The first character of the next line gets no gap or kerning.
      previous = -1;
      continue;
    }
    lineWidth += BitmapStep(spacing, previous, c);
    previous = c;
  }
  // The last line has no break after it, so its width is compared here.
  size = {std::max(widest, lineWidth), height};
}

// Moves pen.x along the line and leaves it at the line's end for the caller; pen.y is left
// unchanged.
void TCFont::BitmapDrawRun(const std::u16string& line, TPoint& pen, float alpha) {
  const int spacing = LetterSpacing();
  long long previous = -1;
  for (const char16_t c : line) {
    const TFontChar& entry = GetCharInfo(c);
    // Only the gap part of the step is added before drawing, so the letter sits after the gap. Its
    // own advance is added once it is drawn.
    pen.x += BitmapStep(spacing, previous, c) - entry.advance;
    // The entry's own code decides: a missing character may fall back to
    // the space.
    if (entry.code != kSpaceCode) {
      picture_.SetPosition(pen, -1);
      picture_.DrawPart({entry.x, entry.y, entry.w, entry.h}, alpha, kNoTint);
    }
    pen.x += entry.advance;
    previous = c;
  }
}

void TCFont::BitmapDrawText(const std::u16string& text, int kind, const TPoint& position, float alpha) {
  const std::vector<std::u16string> lines = SplitAtLineBreaks(text);
  std::vector<int> widths(lines.size(), 0);
  int block = 0;
  // Left alignment needs no widths, so every line keeps width 0 and the block stays 0.
  if (kind != eAlignLeft)
    for (size_t i = 0; i < lines.size(); ++i) {
      TSize size;
      BitmapTextSize(lines[i], size);
      widths[i] = size.width;
      block = std::max(block, size.width);
    }
  const int lineStep = VerticalSpacing() + fontHeight_;
  TPoint pen = position;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The run left pen.x at the end of the previous line, so each line starts again from
    // position.x.
    pen.x = ::AlignX(kind, position.x, widths[i], block);
    BitmapDrawRun(lines[i], pen, alpha);
    pen.y += lineStep;
  }
}

void TCFont::BitmapDrawLines(const std::vector<std::string>& lines, const std::vector<int>& widths, int kind,
                             const TPoint& position, float alpha) {
  int block = 0;
  for (const int width : widths) block = std::max(block, width);
  const int lineStep = VerticalSpacing() + fontHeight_;
  TPoint pen = position;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Lines without a matching width are aligned as if 0 wide.
    pen.x = ::AlignX(kind, position.x, i < widths.size() ? widths[i] : 0, block);
    BitmapDrawRun(Utf8ToUtf16(lines[i]), pen, alpha);
    pen.y += lineStep;
  }
}

// Line ranges are indices into the UTF-16 units, so each line is cut from the units and converted
// back to UTF-8. Lines are appended; the list is not cleared.
void TCFont::BitmapBreak(const std::string& text, std::vector<std::string>& lines, int limit) const {
  const std::u16string units = Utf8ToUtf16(text);
  // Each unit is widened unchanged to a code for BreakIntoLines, and the lambda narrows it back
  // before measuring.
  const std::vector<uint32_t> codes(units.begin(), units.end());
  const int spacing = LetterSpacing();
  const auto step = [&](long long previous, uint32_t c) {
    return BitmapStep(spacing, previous, static_cast<char16_t>(c));
  };
  for (const TLineRange& range : BreakIntoLines(codes, step, limit))
    lines.push_back(Utf16ToUtf8(std::u16string_view(units).substr(range.begin, range.end - range.begin)));
}
