// Test helper for the interface, dialog and savegame tests: the runtime
// fixture with a game control that also has a font manager (and a Steam
// link when a test makes one), bitmap fonts drawn from sheets the test
// writes, and texts in the game's language.
//
//   TUiFixture ui;
//   TObjectHandle font = ui.BitmapFont("Lines", 20);  // "A" and "B", 8 x 20
//   ui.CreateFonts();
//   TObjectHandle hello = ui.Text("AB AB");
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datastruct/datagrp.h"
#include "kscommon/fontManager.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"
#include "mmedialib/steamSdk.h"
#include "testsupport/runtime_fixture.h"

class TDialogArea;
class TGInterface;

class TUiControl : public TTestGameControl {
 public:
  using TTestGameControl::TTestGameControl;
  TFontManager* GetFontManager() override { return &fonts; }
  TSteamSDK* GetSteam() override { return steam.get(); }
  // Ending a dialog resets the game control's dialog area.
  void EndDialog() override;
  void RefreshMouseMove() override {
    ++mouseRefreshes;
    TTestGameControl::RefreshMouseMove();
  }
  std::vector<TGInterface*> GetActiveInterfaces() override { return shownInterfaces; }

  // The savegame and cursor operations, recorded in shell ("save -1",
  // "load 3", "delete 7", "cursor 12 of a cursor"); onSave runs inside a
  // save, where the state is written.
  bool SaveSavegameSlot(int slot) override {
    shell.push_back("save " + std::to_string(slot));
    if (onSave) onSave();
    return true;
  }
  bool LoadSavegameSlot(int slot) override {
    shell.push_back("load " + std::to_string(slot));
    return true;
  }
  bool DeleteSavegame(int slot) override {
    shell.push_back("delete " + std::to_string(slot));
    return true;
  }
  void ChangeCursor(int objectId, bool isCursor) override {
    shell.push_back("cursor " + std::to_string(objectId) + (isCursor ? " of a cursor" : " of a command"));
  }

  TFontManager fonts;
  std::unique_ptr<TSteamSDK> steam;
  TDialogArea* dialogArea = nullptr;
  std::vector<TGInterface*> shownInterfaces;
  std::vector<std::string> shell;
  std::function<void()> onSave;
  int endedDialogs = 0;
  int mouseRefreshes = 0;
};

struct TUiFixture {
  TUiFixture() {
    SetTextLanguage(runtime.project.gameObject.GetLink(xmlname::GameStandardLanguage));
    control.SetGameSize(640, 360);
  }

  // A Texts object with one entry in the current language.
  TObjectHandle Text(const std::string& text, const TObjectHandle& owner = {}, int field = -1) {
    TObjectHandle made = runtime.project.game.CreateObject(eTexts, owner, owner.IsEmpty() ? -1 : field);
    TTextEntry entry;
    entry.text = TUtf8String(text);
    entry.language = GetTextLanguageId();
    made.SetVText(xmlname::TextTextLanguages, TVText{entry}, kWriteOnChange);
    return made;
  }
  // A bitmap font of the letters "A" and "B", each 8 pixels wide and
  // `height` high, one pixel apart, blanks 5 wide, lines without a gap; each
  // font its own colour, so the draws tell them apart.
  TObjectHandle BitmapFont(const std::string& name, int height, uint32_t colour = 0x30A050) {
    using namespace xmlname;
    TObjectHandle font = runtime.project.game.CreateObject(eFonts, runtime.project.gameObject, GameFontLinks);
    font.SetName(TUtf8String(name));
    TSprite sheet(std::filesystem::path(runtime.project.Picture("font_" + name, 16, height, colour)));
    sheet.SetTransparency(eTransparencyAlpha, 0);
    font.SetSprite(FontSprite, sheet, kWriteOnChange);
    font.SetVRect(FontLetters, {{0, 0, 8, height}, {8, 0, 8, height}}, kWriteOnChange);
    font.SetString(FontAlphabet, "AB", kWriteOnChange);
    font.SetInt(FontLetterSpacing, 1, kWriteOnChange);
    font.SetInt(VerticalLetterSpacing, 0, kWriteOnChange);
    font.SetInt(FontSpaceWidth, 5, kWriteOnChange);
    font.SetBool(FontAutoLineBreak, false, kWriteOnChange);
    return font;
  }
  // Every font of the project, in table order.
  void CreateFonts() {
    TObjectList fonts;
    runtime.project.game.GetTableObjects(eFonts, &fonts, false);
    control.fonts.CreateFonts(fonts);
  }
  // A sprite of a picture of its own at a place.
  TSprite Sprite(const std::string& name, TPoint position, int width = 16, int height = 16,
                 uint32_t colour = 0x2040C0) {
    TSprite sprite(std::filesystem::path(runtime.project.Picture(name, width, height, colour)));
    sprite.SetPosition(position, -1);
    sprite.SetTransparency(eTransparencyAlpha, 0);
    return sprite;
  }

  TRuntimeFixture runtime;
  TUiControl control{&runtime.project.game, &runtime.sound};
};
