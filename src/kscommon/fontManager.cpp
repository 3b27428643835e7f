// The font manager: font selection, the calls on the current font, and the
// text signals.
#include "kscommon/fontManager.h"

#include "kscommon/cfont.h"
#include "kscommon/textLayout.h"

namespace {
constexpr float kOpaque = 1.0f;

// The "\n"-separated pieces of a signal's text, empty ones left out.
std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}
}  // namespace

TFontManager::TFontManager() = default;
TFontManager::~TFontManager() = default;

// current_ == fonts_.size() means no font is current. If no font was current, current_ moves to
// the new size, so that appending fonts does not make one of them current.
void TFontManager::CreateFonts(const std::vector<TObjectHandle>& fonts) {
  const bool hadCurrent = current_ < fonts_.size();
  for (const TObjectHandle& font : fonts) fonts_.push_back(std::make_unique<TCFont>(font, this));
  if (!hadCurrent) current_ = fonts_.size();
}

TCFont* TFontManager::GetCurrentFont() const { return current_ < fonts_.size() ? fonts_[current_].get() : nullptr; }

// current_ itself is the loop counter, so a match becomes current. With no match, current_ ends at
// fonts_.size(), which means none.
TCFont* TFontManager::FindFont(const TObjectHandle& font) {
  for (current_ = 0; current_ < fonts_.size(); ++current_)
    if (fonts_[current_]->GetFontObject() == font) return fonts_[current_].get();
  return nullptr;
}

void TFontManager::SelectFont(const TObjectHandle& font) { FindFont(font); }

void TFontManager::SelectFontByIndex(int& index) {
  const int count = GetFontCount();
  // With no fonts, 0 equals fonts_.size(), which means none.
  if (count == 0) {
    current_ = 0;
    return;
  }
  // Every negative index becomes the last font, not only -1. With 3 fonts, 7 becomes 1 and -5
  // becomes 2.
  if (index < 0)
    index = count - 1;
  else if (index >= count)
    index %= count;
  current_ = static_cast<size_t>(index);
}

int TFontManager::GetLineHeight() const {
  TCFont* font = GetCurrentFont();
  return font ? font->GetLineHeight() : 0;
}

void TFontManager::GetTextSize(const std::string& text, TSize& size) const {
  size = {};
  if (TCFont* font = GetCurrentFont()) font->GetTextSize(text, size);
}

void TFontManager::GetTextExtent(const std::vector<std::string>& lines, TSize& size) const {
  size = {};
  if (TCFont* font = GetCurrentFont()) font->GetLinesExtent(lines, size);
}

void TFontManager::BreakText(const std::string& text, std::vector<std::string>& lines) const {
  if (TCFont* font = GetCurrentFont()) font->BreakText(text, lines);
}

void TFontManager::WrapLines(std::vector<std::string>& lines, int limit) const {
  TCFont* font = GetCurrentFont();
  if (!font) return;
  std::vector<std::string> wrapped;
  wrapped.reserve(lines.size());
  for (const std::string& line : lines) {
    std::vector<std::string> pieces;
    font->BreakTextAt(line, pieces, limit);
    // A line that yields one piece or none keeps its original text, so an empty line is not lost.
    if (pieces.size() > 1)
      wrapped.insert(wrapped.end(), pieces.begin(), pieces.end());
    else
      wrapped.push_back(line);
  }
  lines = std::move(wrapped);
}

void TFontManager::DrawText(const std::string& text, int kind, const TPoint& position, float alpha,
                            int colour) const {
  TCFont* font = GetCurrentFont();
  // An empty text is never passed to the font.
  if (font && !text.empty()) font->DrawText(text, kind, position, alpha, colour);
}

void TFontManager::DrawLines(const std::vector<std::string>& lines, const std::vector<int>& widths, int kind,
                             const TPoint& position, float alpha, int colour) const {
  if (TCFont* font = GetCurrentFont()) font->DrawLines(lines, widths, kind, position, alpha, colour);
}

void TFontManager::OnSignal(const TSignalMessage& message, TSignalMessage& reply) {
  // value1 and value2 of the message give the point the text is centred on.
  const TPoint position{message.value1, message.value2};
  switch (message.code) {
    case kSignalDrawText:
      reply.code = kSignalDrawText;
      DrawText(message.text, eAlignCentre, position, kOpaque, TCFont::kOwnColour);
      break;
    case kSignalDrawTextLines: {
      reply.code = kSignalDrawTextLines;
      const std::vector<std::string> lines = NonEmptyLines(message.text);
      std::vector<int> widths;
      // Each width is measured with the current font; without a current font the widths are 0 and
      // DrawLines draws nothing.
      for (const std::string& line : lines) {
        TSize size;
        GetTextSize(line, size);
        widths.push_back(size.width);
      }
      DrawLines(lines, widths, eAlignCentre, position, kOpaque, TCFont::kOwnColour);
      break;
    }
    default:
      // A reply code of 0 marks a signal that was not handled.
      reply.code = 0;
      break;
  }
}
