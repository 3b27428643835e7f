// The fonts: DejaVu Sans as the TrueType speech font, and a bitmap font
// whose glyph sheet is drawn from the same face.
#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

constexpr const char* kBitmapAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:;!?'\"-+()/&";
constexpr int kBitmapPixelSize = 14;

}  // namespace

void BuildFonts(TDemoProject& demo, TDemoContext& context) {
  const std::string fontEntry = demo.AddFile(context.trueTypeFontFile);
  TObjectHandle speech = demo.Create(eFonts, demo.Game(), GameFontLinks, "Speech");
  speech.SetBool(FontTrueTypeFont, true, kWriteOnChange);
  speech.SetPath(FontTrueTypeFontPath, fontEntry, kWriteOnChange);
  speech.SetFloat(FontSize, 18.0f, kWriteOnChange);
  speech.SetInt(FontColor, 0xC0F0FF, kWriteOnChange);  // 0xBBGGRR: a warm yellow
  speech.SetBool(FontBorder, true, kWriteOnChange);
  speech.SetInt(FontBorderColor, 0x000000, kWriteOnChange);
  speech.SetFloat(FontBorderSize, 1.5f, kWriteOnChange);
  speech.SetBool(FontAutoLineBreak, true, kWriteOnChange);
  speech.SetInt(FontLineWidth, 400, kWriteOnChange);
  context.speechFont = speech;

  auto lettering = TLettering::Open(context.trueTypeFontFile, kBitmapPixelSize);
  std::vector<TGlyphBox> boxes;
  const TCanvas sheet = lettering->GlyphSheet(kBitmapAlphabet, {255, 255, 255}, {20, 20, 40}, boxes);
  const std::string sheetEntry = demo.AddPicture("font_bar", sheet);
  TObjectHandle bar = demo.Create(eFonts, demo.Game(), GameFontLinks, "Bar");
  bar.SetBool(FontTrueTypeFont, false, kWriteOnChange);
  bar.SetSprite(FontSprite, TDemoProject::Picture(sheetEntry, 0, 0, sheet), kWriteOnChange);
  TVRect letters;
  for (const TGlyphBox& box : boxes) letters.push_back({box.x, box.y, box.width, box.height});
  bar.SetVRect(FontLetters, letters, kWriteOnChange);
  bar.SetString(FontAlphabet, kBitmapAlphabet, kWriteOnChange);
  // The boxes carry a pixel of outline on each side: let them overlap. The
  // space's advance takes the overlap too, so it is as wide as the face's.
  constexpr int kLetterSpacing = -2;
  bar.SetInt(FontSpaceWidth, kBitmapPixelSize / 3 - kLetterSpacing, kWriteOnChange);
  bar.SetInt(FontLetterSpacing, kLetterSpacing, kWriteOnChange);
  bar.SetInt(VerticalLetterSpacing, 2, kWriteOnChange);
  context.barFont = bar;

  demo.Game().AddLink(GameActionTextFont, bar, false);
  demo.Game().SetInt(GameDrawActionText, 2, kWriteOnChange);  // centred in the rectangle below
  demo.Game().SetRect(GameActionTextRect, TRect{0, kSceneHeight - 22, kGameWidth, 20}, kWriteOnChange);
}
