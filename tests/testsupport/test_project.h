// Test helper: a game project for runtime tests, made in a few lines. It
// owns a fresh TKestrovaneGame with one scene that is the current scene, a
// scratch directory for the pictures and sounds a test writes, and builders
// for the objects runtime tests need: scenes, objects, characters with
// outfits, cursors, actions, animations with frame events, way systems.
//
//   TTestProject project;
//   auto frames = project.Frames({"a", "b", "c"});        // three 8x8 PNGs
//   TObjectHandle door = project.Object(project.scene, "Door", {100, 50});
//   TObjectHandle open = project.Animation(door, xmlname::ObjectAnimations, "Open", frames, 100, 1);
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "datastruct/datagrp.h"
#include "datastruct/valuelists.h"
#include "graphicslib/picture.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"
#include "testsupport/scratch_dir.h"

class TTestProject {
 public:
  TTestProject() : gameObject(game.GetGameObject()) {
    scene = Scene("Scene", true);
  }

  TKestrovaneGame game;
  TObjectHandle gameObject;
  // The current scene.
  TObjectHandle scene;

  const std::filesystem::path& Dir() const { return dir_.Path(); }

  TObjectHandle Scene(const std::string& name, bool makeCurrent = false) {
    TObjectHandle made = Named(game.CreateObject(eScenes, gameObject, xmlname::GameSceneLinks), name);
    made.SetInt(xmlname::SceneBrightness, 100, kWriteOnChange);  // as a game's scenes start
    if (makeCurrent) gameObject.AddLink(xmlname::GameCurrentScene, made, false);
    return made;
  }
  TObjectHandle Object(const TObjectHandle& inScene, const std::string& name, TPoint position = {}) {
    TObjectHandle made = Named(game.CreateObject(eObjects, inScene, xmlname::SceneObjects), name);
    made.SetPoint(xmlname::ObjectPosition, position, kWriteOnChange);
    return made;
  }
  // An inventory item (an object of the game's item list).
  TObjectHandle Item(const std::string& name) {
    return Named(game.CreateObject(eObjects, gameObject, xmlname::GameItems), name);
  }
  TObjectHandle Interface(const std::string& name) {
    return Named(game.CreateObject(eInterfaces, gameObject, xmlname::GameInterfaces), name);
  }
  // A button of the interface, a command by default.
  TObjectHandle Button(const TObjectHandle& interface, const std::string& name, int type = 3) {
    TObjectHandle made = Named(game.CreateObject(eButtons, interface, xmlname::InterfaceButtons), name);
    made.SetInt(xmlname::ButtonType, type, kWriteOnChange);
    return made;
  }
  // Writes the text that the object's text link (ObjectName, ButtonName,
  // ButtonConjunction, SceneName) names, in the game's first language, which
  // becomes the text language.
  void NameText(const TObjectHandle& object, int field, const std::string& text) {
    TObjectList languages;
    gameObject.GetLinks(xmlname::GameLanguages, 0, languages);
    if (languages.empty()) return;
    SetTextLanguage(languages.front());
    TTextEntry entry{TUtf8String(text), TUtf8String(), languages.front().GetObjectId().GetObjectId()};
    object.GetLink(field).SetVText(xmlname::TextTextLanguages, {entry}, kWriteOnChange);
  }
  // An action of the object (ObjectActions, SceneActions ...) with its
  // execution type.
  TObjectHandle OwnAction(const TObjectHandle& owner, int field, const std::string& name, int executionType) {
    TObjectHandle made = Named(game.CreateObject(eActions, owner, field), name);
    made.SetInt(xmlname::ActionExecutionType, executionType, kWriteOnChange);
    return made;
  }
  TObjectHandle Action(const std::string& name) {
    return Named(game.CreateObject(eActions, gameObject, xmlname::GameActions), name);
  }
  TObjectHandle Character(const std::string& name, const TObjectHandle& inScene) {
    TObjectHandle made = Named(game.CreateObject(eCharacters, gameObject, xmlname::GameCharacterLinks), name);
    made.AddLink(xmlname::CharacterScene, inScene, false);
    return made;
  }
  TObjectHandle Outfit(const TObjectHandle& character, const std::string& name = "Outfit") {
    return Named(game.CreateObject(eOutfits, character, xmlname::CharacterOutfits), name);
  }
  TObjectHandle Cursor(const std::string& name) {
    return Named(game.CreateObject(eCursors, gameObject, xmlname::GameCursors), name);
  }
  // An animation held in the parent's field (an empty parent: top level).
  TObjectHandle Animation(const TObjectHandle& parent, int field, const std::string& name, const TVSprite& frames,
                          int pauseMs = 100, int loops = 0) {
    TObjectHandle made = Named(game.CreateObject(eAnimations, parent, parent.IsEmpty() ? -1 : field), name);
    made.SetVSprite(xmlname::AnimationSprites, frames, kWriteOnChange);
    made.SetInt(xmlname::AnimationPause, pauseMs, kWriteOnChange);
    made.SetInt(xmlname::AnimationNumberOfLoops, loops, kWriteOnChange);
    return made;
  }
  // A frame event of the animation: a sound and/or an action at a 0-based frame.
  TObjectHandle FrameEvent(const TObjectHandle& animation, int frameIndex, const std::string& sound = {},
                           int volume = 100, int balance = 0, const TObjectHandle& action = {}) {
    TObjectHandle made = game.CreateObject(eAnimationFrames, animation, xmlname::AnimationPropertyFrames);
    made.SetInt(xmlname::AnimationFrameIndex, frameIndex, kWriteOnChange);
    if (!sound.empty()) made.SetPath(xmlname::AnimationFrameSound, sound, kWriteOnChange);
    made.SetInt(xmlname::AnimationFrameSoundVolume, volume, kWriteOnChange);
    made.SetInt(xmlname::AnimationFrameSoundBalance, balance, kWriteOnChange);
    if (!action.IsEmpty()) made.AddLink(xmlname::AnimationFrameAction, action, false);
    return made;
  }
  TObjectHandle WaySystem(const TObjectHandle& inScene, const std::vector<TPoint>& border) {
    TObjectHandle made = game.CreateObject(eWaySystems, inScene, xmlname::SceneWaySystems);
    made.SetVPoint(xmlname::WaySystemBorder, border, kWriteOnChange);
    return made;
  }
  TObjectHandle WayPoint(const TObjectHandle& waySystem, TPoint position, int size = -1) {
    TObjectHandle made = game.CreateObject(ePoints, waySystem, xmlname::WaySystemPoints);
    made.SetPoint(xmlname::PointPosition, position, kWriteOnChange);
    made.SetInt(xmlname::PointSize, size, kWriteOnChange);
    return made;
  }
  // b becomes reachable from a (and a from b unless oneWay).
  void Relate(const TObjectHandle& a, const TObjectHandle& b, bool oneWay = false) {
    TObjectHandle from = a, to = b;
    from.AddLink(xmlname::PointRelations, b, false);
    if (!oneWay) to.AddLink(xmlname::PointRelations, a, false);
  }

  // A bitmap font of every printable ASCII character, each glyph width x
  // height with no spacing between letters or lines, a blank as wide as a
  // glyph: a text of n characters measures n * width.
  TObjectHandle BitmapFont(const std::string& name, int width = 6, int height = 10) {
    std::string alphabet;
    TVRect letters;
    for (char c = 33; c < 127; ++c) {
      letters.push_back({static_cast<int>(alphabet.size()) * width, 0, width, height});
      alphabet += c;
    }
    TSprite sheet(std::filesystem::path(Picture(name + "_sheet", width * static_cast<int>(alphabet.size()), height)));
    sheet.SetSize(width * static_cast<int>(alphabet.size()), height);
    TObjectHandle made = Named(game.CreateObject(eFonts, gameObject, xmlname::GameFontLinks), name);
    made.SetBool(xmlname::FontTrueTypeFont, false, kWriteOnChange);
    made.SetSprite(xmlname::FontSprite, sheet, kWriteOnChange);
    made.SetVRect(xmlname::FontLetters, letters, kWriteOnChange);
    made.SetString(xmlname::FontAlphabet, alphabet, kWriteOnChange);
    made.SetInt(xmlname::FontSpaceWidth, width, kWriteOnChange);
    made.SetInt(xmlname::FontLetterSpacing, 0, kWriteOnChange);
    made.SetInt(xmlname::VerticalLetterSpacing, 0, kWriteOnChange);
    return made;
  }

  // Writes a width x height opaque PNG into the scratch directory: the
  // colour (0xBBGGRR) with a small pattern over it, so no two pixels in a row
  // are alike and the texture pages keep the whole picture. Answers its path.
  std::string Picture(const std::string& name, int width = 8, int height = 8, uint32_t colour = 0x2040C0) {
    const std::string path = (dir_.Path() / (name + ".png")).string();
    TPictureIO picture;
    picture.SetSize(width, height);
    picture.SetAlpha();
    if (!picture.InitMemory(true)) return path;
    for (int y = 0; y < height; ++y) {
      uint8_t* row = picture.GetRow(y);
      for (int x = 0; x < width; ++x)
        row = picture.WritePixel(row, static_cast<uint8_t>((colour & 0xFF) ^ (x * 7)),
                                 static_cast<uint8_t>(((colour >> 8) & 0xFF) ^ (y * 5)),
                                 static_cast<uint8_t>((colour >> 16) & 0xFF), 255);
    }
    picture.SaveToFile(path, false);
    return path;
  }
  // A text in the game's language, which becomes the text language (and the
  // speech language, once a test has chosen one: it cannot go back to
  // following the text language).
  TObjectHandle Text(const std::string& shown, const std::string& speech = {}) {
    TObjectList languages;
    gameObject.GetLinks(xmlname::GameLanguages, 0, languages);
    SetTextLanguage(languages.at(0));
    if (GetSpeechLanguageId() != -1) SetSpeechLanguage(languages.at(0));
    TTextEntry entry;
    entry.text = TUtf8String(shown);
    entry.path = TUtf8String(speech);
    entry.language = languages.at(0).GetObjectId().GetObjectId();
    TObjectHandle made = game.CreateObject(eTexts, TObjectHandle(), -1);
    made.SetVText(xmlname::TextTextLanguages, TVText{entry}, kWriteOnChange);
    return made;
  }
  // A bitmap font whose characters are cells of cellWidth x cellHeight side
  // by side in one picture, in the alphabet's order; no spacing, a space as
  // wide as a cell.
  TObjectHandle BitmapFont(const std::string& name, const std::string& alphabet, int cellWidth = 8,
                           int cellHeight = 10) {
    using namespace xmlname;
    TObjectHandle font = Named(game.CreateObject(eFonts, gameObject, GameFontLinks), name);
    const int count = static_cast<int>(alphabet.size());
    TSprite sheet{std::filesystem::path(Picture(name + "_sheet", cellWidth * count, cellHeight, 0xE0E0E0))};
    sheet.SetTransparency(eTransparencyAlpha, 0);
    font.SetSprite(FontSprite, sheet, kWriteOnChange);
    TVRect letters;
    for (int i = 0; i < count; ++i) letters.push_back({i * cellWidth, 0, cellWidth, cellHeight});
    font.SetVRect(FontLetters, letters, kWriteOnChange);
    font.SetString(FontAlphabet, alphabet, kWriteOnChange);
    font.SetInt(FontLetterSpacing, 0, kWriteOnChange);
    font.SetInt(VerticalLetterSpacing, 0, kWriteOnChange);
    font.SetInt(FontSpaceWidth, cellWidth, kWriteOnChange);
    font.SetBool(FontAutoLineBreak, false, kWriteOnChange);
    return font;
  }

  // One frame sprite per name, each its own picture in its own colour.
  TVSprite Frames(const std::vector<std::string>& names, int width = 8, int height = 8) {
    TVSprite frames;
    for (const std::string& name : names) {
      const uint32_t colour = 0x101010u * static_cast<uint32_t>(++pictureCount_ % 15 + 1) ^ 0x0000F0u;
      frames.emplace_back(std::filesystem::path(Picture(name, width, height, colour)));
    }
    return frames;
  }

 private:
  static TObjectHandle Named(TObjectHandle object, const std::string& name) {
    object.SetName(TUtf8String(name));
    return object;
  }

  TScratchDir dir_;
  int pictureCount_ = 0;
};
