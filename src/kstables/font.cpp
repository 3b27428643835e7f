// Schema of the Fonts table: bitmap fonts cut from a picture, or TrueType
// fonts with size, colour, border and shadow.
#include "datastruct/datagrp.h"
#include "datastruct/objecthandle.h"
#include "kstables/schemas.h"

TTypeGroup& GetFontTypeGroup() {
  static TTypeGroup group(xmlname::Font, eFonts, eProject, -1, -1, -1, -1);
  return group;
}

namespace {

using namespace xmlname;

// The default alphabet lists the lowercase letters, then the uppercase letters, then the digits,
// 62 characters in that order.
constexpr const char* kDefaultAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kWhite = 0xFFFFFF;

// The bitmap font fields come first; every TrueType field arrives at version 171 and none has an
// upper bound.
constexpr TFieldSpec kFontFields[] = {
    Field(FontSprite, eKindSprite, 23, -1),
    Field(FontLetters, eKindVRect, 1, -1),
    Field(FontAlphabet, eKindString, 23, -1),
    Field(FontLetterSpacing, eKindInt, 23, -1),
    Field(VerticalLetterSpacing, eKindInt, 42, -1),
    Field(FontSpaceWidth, eKindInt, 100, -1),
    Field(FontAutoLineBreak, eKindBool, 100, -1),
    Field(FontLineWidth, eKindInt, 100, -1),
    Field(FontKerning, eKindString, 138, -1),
    Field(FontTrueTypeFont, eKindBool, 171, -1),
    Field(FontFont, eKindLink, 171, -1),
    Field(FontTrueTypeFontPath, eKindPath, 171, -1),
    Field(FontSize, eKindFloat, 171, -1),
    Field(FontColor, eKindInt, 171, -1),
    Field(FontBorder, eKindBool, 171, -1),
    Field(FontBorderColor, eKindInt, 171, -1),
    Field(FontBorderSize, eKindFloat, 171, -1),
    Field(FontShadow, eKindBool, 171, -1),
    Field(FontShadowOffset, eKindPoint, 171, -1),
};

// A new font starts in bitmap mode, yet its TrueType settings are still filled in: size 12, colour
// kWhite, a border of size 2 in colour 0 and a shadow offset by 1,1.
void InitFontDefaults(TKestrovaneObject* object) {
  TObjectHandle font(object);
  font.SetBool(FontTrueTypeFont, false, kWriteNotifyOnChange);
  font.SetFloat(FontSize, 12.0f, kWriteNotifyOnChange);
  font.SetInt(FontColor, kWhite, kWriteNotifyOnChange);
  font.SetBool(FontBorder, true, kWriteNotifyOnChange);
  font.SetInt(FontBorderColor, 0, kWriteNotifyOnChange);
  font.SetFloat(FontBorderSize, 2.0f, kWriteNotifyOnChange);
  font.SetBool(FontShadow, true, kWriteNotifyOnChange);
  font.SetPoint(FontShadowOffset, TPoint{1, 1}, kWriteNotifyOnChange);
  font.SetString(FontAlphabet, kDefaultAlphabet, kWriteNotifyOnChange);
  font.SetInt(FontLetterSpacing, -4, kWriteNotifyOnChange);
  font.SetInt(VerticalLetterSpacing, 3, kWriteNotifyOnChange);
  font.SetInt(FontSpaceWidth, 10, kWriteNotifyOnChange);
  font.SetBool(FontAutoLineBreak, false, kWriteNotifyOnChange);
  // Line width 100 is stored even though automatic line breaks start switched off.
  font.SetInt(FontLineWidth, 100, kWriteNotifyOnChange);
}

}  // namespace

// Only an init callback is installed; every row in the font list is a project-file Field row and
// the group itself is eProject.
void BuildFontTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetFontTypeGroup(), requestedVersion, currentVersion, kFontFields,
                 {InitFontDefaults, nullptr, nullptr});
}
