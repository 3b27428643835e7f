// Test fixture for fonts: a new game project with Fonts objects, bitmap font
// sheets written by the test, and the TrueType face of Debian's DejaVu fonts.
#pragma once

#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datastruct/datagrp.h"
#include "graphicslib/picture_fixtures.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/scratch_dir.h"

// The sheet's cells, one colour each (0xBBGGRR): A red, B green, C blue.
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 10;
// Red is 0x0000FF because in this order the low byte is red.
inline constexpr uint32_t kCellColours[] = {0x0000FF, 0x00FF00, 0xFF0000};

// Tests that use the default TrueType spec need this file at this fixed path.
inline std::string DejaVuSansPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

// Field values of a bitmap font; the setters chain: Spec().Spacing(0).
struct TBitmapFontSpec {
  std::string alphabet = "ABC";
  // The default letters are the sheet's three cells side by side, in alphabet order.
  std::vector<TRect> letters = {{0, 0, 8, 10}, {8, 0, 8, 10}, {16, 0, 8, 10}};
  std::string kerning;
  // With spacing 1, "AB" measures 8 + 1 + 8 = 17.
  int letterSpacing = 1;
  // With the 10-pixel cells this gives a line height of 12.
  int verticalSpacing = 2;
  int spaceWidth = 5;
  bool autoLineBreak = false;
  int lineWidth = 100;

  // The comma operator assigns and then yields *this, which lets the setters chain.
  TBitmapFontSpec& Alphabet(const std::string& v) { return alphabet = v, *this; }
  TBitmapFontSpec& Letters(const std::vector<TRect>& v) { return letters = v, *this; }
  TBitmapFontSpec& Kerning(const std::string& v) { return kerning = v, *this; }
  TBitmapFontSpec& Spacing(int v) { return letterSpacing = v, *this; }
  TBitmapFontSpec& VerticalSpacing(int v) { return verticalSpacing = v, *this; }
  TBitmapFontSpec& SpaceWidth(int v) { return spaceWidth = v, *this; }
  // Breaks automatically at that width.
  TBitmapFontSpec& AutoBreak(int width) { return autoLineBreak = true, lineWidth = width, *this; }
  TBitmapFontSpec& LineWidth(int v) { return lineWidth = v, *this; }
};

struct TTrueTypeFontSpec {
  std::string path = DejaVuSansPath();
  float size = 30;
  int colour = 0xFFFFFF;
  bool border = false;
  float borderSize = 2;
  int borderColour = 0xFF0000;
  bool shadow = false;
  TPoint shadowOffset{3, 3};

  TTrueTypeFontSpec& Path(const std::string& v) { return path = v, *this; }
  TTrueTypeFontSpec& Size(float v) { return size = v, *this; }
  TTrueTypeFontSpec& Colour(int v) { return colour = v, *this; }
  // Border and Shadow also switch their flag on, so giving a width or an offset is enough.
  TTrueTypeFontSpec& Border(float width, int c) { return border = true, borderSize = width, borderColour = c, *this; }
  TTrueTypeFontSpec& Shadow(TPoint offset) { return shadow = true, shadowOffset = offset, *this; }
};

class TFontProject {
 public:
  TFontProject() {
    // A 24 x 10 sheet of three opaque cells.
    fixtures::TRgbaImage sheet{3 * kCellWidth, kCellHeight, std::vector<uint8_t>(3 * kCellWidth * kCellHeight * 4)};
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < sheet.width; ++x) {
        // x / kCellWidth picks the cell: x from 0 to 7 gives red, 8 to 15 green and 16 to 23 blue.
        const uint32_t c = kCellColours[x / kCellWidth];
        uint8_t* p = sheet.At(x, y);
        // The low byte goes to p[0], so 0x0000FF becomes R 255, G 0, B 0. Alpha 255 makes every
        // pixel opaque.
        p[0] = c & 255, p[1] = (c >> 8) & 255, p[2] = (c >> 16) & 255, p[3] = 255;
      }
    // dir_ is built before this body runs, so the sheet can be written into it. Every bitmap font
    // of this project shares this one file.
    sheetPath_ = dir_ / "font.png";
    WriteBytes(sheetPath_, fixtures::EncodePng(sheet, PNG_COLOR_TYPE_RGBA, 8, false));
  }

  TObjectHandle NewFont(const std::string& name) {
    // Each font is created under the game object through the game's font link.
    TObjectHandle font = project.CreateObject(eFonts, project.GetGameObject(), xmlname::GameFontLinks);
    font.SetName(TUtf8String(name));
    return font;
  }

  TObjectHandle NewBitmapFont(const TBitmapFontSpec& spec = TBitmapFontSpec(), const std::string& name = "bitmap") {
    using namespace xmlname;
    TObjectHandle font = NewFont(name);
    TSprite sprite(sheetPath_);
    sprite.SetTransparency(eTransparencyAlpha, 0);
    font.SetSprite(FontSprite, sprite, kWriteOnChange);
    font.SetVRect(FontLetters, spec.letters, kWriteOnChange);
    font.SetString(FontAlphabet, spec.alphabet, kWriteOnChange);
    font.SetString(FontKerning, spec.kerning, kWriteOnChange);
    font.SetInt(FontLetterSpacing, spec.letterSpacing, kWriteOnChange);
    font.SetInt(VerticalLetterSpacing, spec.verticalSpacing, kWriteOnChange);
    font.SetInt(FontSpaceWidth, spec.spaceWidth, kWriteOnChange);
    font.SetBool(FontAutoLineBreak, spec.autoLineBreak, kWriteOnChange);
    font.SetInt(FontLineWidth, spec.lineWidth, kWriteOnChange);
    return font;
  }

  TObjectHandle NewTrueTypeFont(const TTrueTypeFontSpec& spec = TTrueTypeFontSpec(), const std::string& name = "truetype") {
    using namespace xmlname;
    TObjectHandle font = NewFont(name);
    // The TrueType flag is set first, then the face, size, colour, border and shadow fields from
    // the spec.
    font.SetBool(FontTrueTypeFont, true, kWriteOnChange);
    font.SetPath(FontTrueTypeFontPath, spec.path, kWriteOnChange);
    font.SetFloat(FontSize, spec.size, kWriteOnChange);
    font.SetInt(FontColor, spec.colour, kWriteOnChange);
    font.SetBool(FontBorder, spec.border, kWriteOnChange);
    font.SetFloat(FontBorderSize, spec.borderSize, kWriteOnChange);
    font.SetInt(FontBorderColor, spec.borderColour, kWriteOnChange);
    font.SetBool(FontShadow, spec.shadow, kWriteOnChange);
    font.SetPoint(FontShadowOffset, spec.shadowOffset, kWriteOnChange);
    return font;
  }

  // A TrueType font that passes its work to another font.
  TObjectHandle NewLinkingFont(const TObjectHandle& target, int colour, const std::string& name = "linking") {
    using namespace xmlname;
    TObjectHandle font = NewFont(name);
    // Only the flag, the link and the colour are set; this font gets no path or size of its own.
    font.SetBool(FontTrueTypeFont, true, kWriteOnChange);
    font.AddLink(FontFont, target, false);
    font.SetInt(FontColor, colour, kWriteOnChange);
    return font;
  }

  // This member is public, so tests create objects in the game and read it directly.
  TKestrovaneGame project;

 private:
  TScratchDir dir_;
  std::filesystem::path sheetPath_;
};
