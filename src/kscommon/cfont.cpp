// Building a font from its object, and what every kind shares: the
// dispatch to the bitmap, TrueType or linked font, and alignment.
#include "kscommon/cfont.h"

#include <algorithm>

#include "baselib/log.h"
#include "baselib/utf8decode.h"
#include "graphicslib/freetypeFont.h"
#include "kscommon/fontManager.h"
#include "kscommon/textLayout.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {
// Passing work to a linked font, with a guard that ends a cycle of links.
class TPassOn {
 public:
  // Sets the flag for the scope and clears it on every exit, including early returns. It clears
  // the flag to false rather than restoring the earlier value.
  explicit TPassOn(bool& flag) : flag_(flag) { flag_ = true; }
  ~TPassOn() { flag_ = false; }

 private:
  bool& flag_;
};
}  // namespace

// Builds the character table from the alphabet and the rectangles, and parses kerning, warning
// about each invalid piece. Only TrueType fonts go past the early return. A linked TrueType font
// only stores the link; any other TrueType font loads its file, and trueType_ stays set even when
// that load fails.
TCFont::TCFont(const TObjectHandle& font, TFontManager* manager) : font_(font), manager_(manager) {
  const std::string name = font_.GetName().ToWx();
  const int id = font_.GetObjectId().GetObjectId();

  TVRect letters;
  font_.GetVRect(FontLetters, letters);
  const std::u16string alphabet = Utf8ToUtf16(font_.GetString(FontAlphabet));
  picture_.CopyFrom(font_.GetSprite(FontSprite));
  const bool matched = BuildCharTable(alphabet, letters, font_.GetInt(FontSpaceWidth), chars_);
  // The height of the first rectangle is taken as the font height.
  if (!letters.empty()) fontHeight_ = letters.front().height;
  // A TrueType font keeps the default alphabet and no rectangles: nothing
  // about its characters is worth a message.
  const bool trueType = font_.GetBool(FontTrueTypeFont);
  if (!matched && !trueType)
    LOG_MSG("Font \"%s\" (Id: %d): Number of font characters does not match with alphabet. Alphabet has %d "
            "characters, but there are %d characters in the font picture.",
            name.c_str(), id, static_cast<int>(alphabet.size()), static_cast<int>(letters.size()));
  if (letters.empty() && !trueType) LOG_MSG("Font '%s' (id: %d) does not have a single character.", name.c_str(), id);

  const std::u16string kerning = Utf8ToUtf16(font_.GetString(FontKerning));
  if (!kerning.empty()) {
    const TKerningResult result = ParseKerning(kerning, kerning_);
    for (const std::u16string& piece : result.invalidPieces)
      LOG_WARN("Invalid kerning value in font '%s' (id: %d) for '%s'.", name.c_str(), id,
               Utf16ToUtf8(piece).c_str());
    if (result.ignored) LOG_WARN("Invalid kerning for font '%s' (id: %d). Kerning is ignored.", name.c_str(), id);
  }

  if (!trueType) return;
  TObjectHandle linked = font_.GetLink(FontFont);
  if (!linked.IsNull()) {
    linked_ = linked;
    return;
  }
  trueType_ = std::make_unique<TFreetypeFont>();
  const std::string path = font_.GetPath(FontTrueTypeFontPath).string();
  if (!trueType_->Load(path, font_.GetFloat(FontSize), font_.GetInt(FontColor), font_.GetBool(FontBorder),
                       font_.GetFloat(FontBorderSize), font_.GetInt(FontBorderColor), font_.GetBool(FontShadow),
                       font_.GetPoint(FontShadowOffset)))
    LOG_ERR("Failed to create Freetype font '%s' (id: %d) with font file '%s'", name.c_str(), id, path.c_str());
}

TCFont::~TCFont() = default;

int TCFont::LetterSpacing() const { return font_.GetInt(FontLetterSpacing); }
int TCFont::VerticalSpacing() const { return font_.GetInt(VerticalLetterSpacing); }
int TCFont::OwnColour() const { return font_.GetInt(FontColor); }

int TCFont::AlignX(int kind, int x, int lineWidth, int blockWidth) { return ::AlignX(kind, x, lineWidth, blockWidth); }

// Returns null when this font is already passing work on, when there is no manager, or when the
// link resolves to itself. With A linking to B and B to A, A sets its flag and calls B; B calls A;
// A then finds its own flag set, gets null and ends the cycle.
TCFont* TCFont::Linked() {
  if (passingOn_ || !manager_) return nullptr;
  TCFont* linked = manager_->FindFont(linked_);
  return linked == this ? nullptr : linked;
}

void TCFont::GetTextSize(const std::string& text, TSize& size) {
  // A linking font never measures itself: if its link is not found, size is left unchanged.
  if (IsLinking()) {
    if (TCFont* linked = Linked()) {
      TPassOn guard(passingOn_);
      linked->GetTextSize(text, size);
    }
    return;
  }
  if (trueType_)
    TrueTypeTextSize(text, size);
  else
    BitmapTextSize(Utf8ToUtf16(text), size);
}

void TCFont::GetLinesExtent(const std::vector<std::string>& lines, TSize& size) {
  size = {};
  const bool linking = IsLinking();
  // A linking font measures each line through the linked font. Its flag is set by hand for the
  // whole loop instead of per call.
  TCFont* measuring = linking ? Linked() : this;
  if (!measuring) return;
  // The spacing between lines is this font's own, also when it links.
  const int spacing = VerticalSpacing();
  passingOn_ = linking;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) size.height += spacing;
    TSize line;
    measuring->GetTextSize(lines[i], line);
    size.width = std::max(size.width, line.width);
    size.height += line.height;
  }
  passingOn_ = false;
}

int TCFont::GetLineHeight() {
  if (IsLinking()) {
    TCFont* linked = Linked();
    if (!linked) return 0;
    TPassOn guard(passingOn_);
    return linked->GetLineHeight();
  }
  if (trueType_) return trueType_->GetLineHeight();
  // For a bitmap font, the line height is the vertical spacing plus the height of the first
  // rectangle.
  return VerticalSpacing() + fontHeight_;
}

void TCFont::DrawText(const std::string& text, int kind, const TPoint& position, float alpha, int colour) {
  if (IsLinking()) {
    if (TCFont* linked = Linked()) {
      TPassOn guard(passingOn_);
      // The linking font passes its own colour, so the colour argument is not used.
      linked->DrawText(text, kind, position, alpha, OwnColour());
    }
    return;
  }
  if (!trueType_) {
    BitmapDrawText(Utf8ToUtf16(text), kind, position, alpha);
    return;
  }
  // TrueType text is laid out like bitmap text: CR and LF end lines, and the
  // lines are aligned.
  const std::vector<std::string> lines = SplitAtLineBreaks(text);
  std::vector<int> widths;
  widths.reserve(lines.size());
  // Each line's width is measured by the TrueType font before the lines are aligned.
  for (const std::string& line : lines) widths.push_back(trueType_->StringWidth(line));
  TrueTypeDrawLines(lines, widths, kind, position, alpha, colour);
}

void TCFont::DrawLines(const std::vector<std::string>& lines, const std::vector<int>& widths, int kind,
                       const TPoint& position, float alpha, int colour) {
  if (IsLinking()) {
    if (TCFont* linked = Linked()) {
      TPassOn guard(passingOn_);
      linked->DrawLines(lines, widths, kind, position, alpha, OwnColour());
    }
    return;
  }
  if (trueType_)
    TrueTypeDrawLines(lines, widths, kind, position, alpha, colour);
  else
    BitmapDrawLines(lines, widths, kind, position, alpha);
}

void TCFont::BreakText(const std::string& text, std::vector<std::string>& lines) {
  // The limit comes from this font's settings. A linking font passes it to the linked font's
  // BreakTextAt, so the linked font's own automatic-break setting is not used.
  const int limit = font_.GetBool(FontAutoLineBreak) ? font_.GetInt(FontLineWidth) : kNoLimit;
  if (IsLinking()) {
    if (TCFont* linked = Linked()) {
      TPassOn guard(passingOn_);
      linked->BreakTextAt(text, lines, limit);
    }
    return;
  }
  BreakTextAt(text, lines, limit);
}

void TCFont::BreakTextAt(const std::string& text, std::vector<std::string>& lines, int limit) {
  // BreakTextAt also delegates, so a chain of several links reaches its last font.
  if (IsLinking()) {
    if (TCFont* linked = Linked()) {
      TPassOn guard(passingOn_);
      linked->BreakTextAt(text, lines, limit);
    }
    return;
  }
  if (trueType_)
    TrueTypeBreak(text, lines, limit);
  else
    BitmapBreak(text, lines, limit);
}
