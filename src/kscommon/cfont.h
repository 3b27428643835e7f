// TCFont: one font of the game, built from one object of the Fonts table and
// owned by the font manager. It measures text, breaks it into lines and
// draws it with one of six alignments. A font is one of three kinds, fixed
// when it is built:
//  - a bitmap font: characters cut from a picture by a list of rectangles
//    paired with an alphabet text, with letter spacing and kerning;
//  - a TrueType font: an owned TFreetypeFont does the work;
//  - a linking font: TrueType set and another font object linked; every
//    operation is carried out by that font, found through the manager.
// Texts are UTF-8; a bitmap font addresses its characters as 16-bit units.
// Positions are game pixels; bitmap characters are drawn as parts of the
// font picture, so the current paint control applies to them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "datastruct/objecthandle.h"
#include "graphicslib/picture.h"
#include "kscommon/fontDescription.h"

class TFontManager;
class TFreetypeFont;

class TCFont {
 public:
  // Colour argument of the drawing calls that means "the font's own".
  static constexpr int kOwnColour = -1;
  // Width limit of BreakTextAt that means "only at line breaks".
  static constexpr int kNoLimit = -1;

  TCFont(const TObjectHandle& font, TFontManager* manager);
  ~TCFont();
  TCFont(const TCFont&) = delete;
  TCFont& operator=(const TCFont&) = delete;

  // The size of the whole text, every line counted.
  void GetTextSize(const std::string& text, TSize& size);
  // Width of the widest line, height of all lines with the vertical spacing.
  void GetLinesExtent(const std::vector<std::string>& lines, TSize& size);
  int GetLineHeight();
  // Draws the text with its lines aligned around position.x; colour
  // 0xBBGGRR or kOwnColour (bitmap fonts always draw their picture's colours).
  void DrawText(const std::string& text, int kind, const TPoint& position, float alpha, int colour);
  // Draws lines already broken and measured: one width per line.
  void DrawLines(const std::vector<std::string>& lines, const std::vector<int>& widths, int kind,
                 const TPoint& position, float alpha, int colour);
  // Breaks at the font's own limit (when it breaks automatically).
  void BreakText(const std::string& text, std::vector<std::string>& lines);
  // Appends the lines of the text broken at the limit (kNoLimit: only at
  // line breaks).
  void BreakTextAt(const std::string& text, std::vector<std::string>& lines, int limit);

  // Bitmap fonts: the pixels to add between two neighbouring characters.
  int GetKerning(char16_t later, char16_t earlier) const;
  // The entry of a character; one the font lacks gets the entry with the
  // smallest code.
  const TFontChar& GetCharInfo(char16_t c) const;
  int GetCharAdvance(char16_t c) const { return GetCharInfo(c).advance; }
  static int AlignX(int kind, int x, int lineWidth, int blockWidth);

  const TObjectHandle& GetFontObject() const { return font_; }
  bool IsTrueType() const { return trueType_ != nullptr; }
  bool IsLinking() const { return !linked_.IsEmpty(); }
  TFreetypeFont* GetTrueTypeFont() const { return trueType_.get(); }
  int GetFontHeight() const { return fontHeight_; }

 private:
  // The font a linking font passes its work to; null when it is not found
  // or when the chain of links comes back to a font already on it.
  TCFont* Linked();
  int LetterSpacing() const;
  int VerticalSpacing() const;
  int OwnColour() const;
  // The spacing between two bitmap characters: kerning, else letter spacing.
  int PairSpacing(int spacing, uint32_t earlier, char16_t later) const;
  // The width a bitmap character adds after the previous one (-1: none).
  int BitmapStep(int spacing, long long previous, char16_t c) const;

  void BitmapTextSize(const std::u16string& text, TSize& size) const;
  void BitmapDrawText(const std::u16string& text, int kind, const TPoint& position, float alpha);
  void BitmapDrawLines(const std::vector<std::string>& lines, const std::vector<int>& widths, int kind,
                       const TPoint& position, float alpha);
  // Places the characters of one line from pen.x on; pen.x ends after it.
  void BitmapDrawRun(const std::u16string& line, TPoint& pen, float alpha);
  void BitmapBreak(const std::string& text, std::vector<std::string>& lines, int limit) const;

  void TrueTypeTextSize(const std::string& text, TSize& size) const;
  void TrueTypeDrawLines(const std::vector<std::string>& lines, const std::vector<int>& widths, int kind,
                         const TPoint& position, float alpha, int colour);
  void TrueTypeBreak(const std::string& text, std::vector<std::string>& lines, int limit) const;

  TObjectHandle font_;
  std::unique_ptr<TFreetypeFont> trueType_;
  TObjectHandle linked_;
  TPictureIO picture_;
  TFontCharTable chars_;
  int fontHeight_ = 0;
  TKerningTable kerning_;
  TFontManager* manager_;
  // Set while a linking font passes work on, so a cycle of links ends.
  bool passingOn_ = false;
};
