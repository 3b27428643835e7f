// The demo game as the player loads it: what it holds for the features that
// later parts of the player run (two scenes, a walking and talking hero, an
// item, a door, a dialog, the command bar, fonts, a cursor, the loading
// screen), and that every picture it names comes out of demo.kes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "demoGameFile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/memfile.h"
#include "kscommon/fontManager.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// Each test opens demo.kes and loads its project in SetUp, and closes every container in TearDown,
// so each test starts from a freshly loaded game.
class DemoGame : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string entry = OpenDemoGame();
    // An empty entry name means the container did not open. The ASSERT stops SetUp, and gtest does
    // not run the test body.
    ASSERT_FALSE(entry.empty());
    ASSERT_TRUE(game.LoadGame(entry, TContainerPasswords::GameData(), 0, false, nullptr, nullptr));
    ASSERT_TRUE(game.LoadGame(entry, TContainerPasswords::GameData(), 1, false, nullptr, nullptr));
    // A load with logged errors or warnings fails the test through this EXPECT, while the test
    // body still runs.
    EXPECT_EQ(log.Count(LOG_ERROR) + log.Count(LOG_WARNING), 0u);
  }
  void TearDown() override { TComposedFileManager::CloseAll(); }

  TObjectList Links(const TObjectHandle& object, int field) const {
    TObjectList list;
    object.GetLinks(field, 0, list);
    return list;
  }
  // A missing name fails the test but still returns an empty handle, and the test goes on using
  // it.
  TObjectHandle Named(int table, const char* name) const {
    TObjectHandle found;
    EXPECT_TRUE(game.FindObjectByName(name, table, &found)) << name;
    return found;
  }
  // The picture a sprite names comes out of the game file.
  void ExpectPicture(const TSprite& sprite) const {
    TMemoryFile file;
    EXPECT_TRUE(TComposedFileManager::GetMemoryFile(file, sprite.GetPath().CStr())) << sprite.GetPath().CStr();
    // The length must exceed 8 bytes, which is more than a PNG signature alone.
    EXPECT_GT(file.GetLength(), 8);
  }
  // The width in the PNG header of the picture a sprite names.
  static int PngWidth(const TSprite& sprite) {
    TMemoryFile file;
    // The result is -1 when the entry is missing or too short to hold a header, so the width
    // comparisons fail.
    if (!TComposedFileManager::GetMemoryFile(file, sprite.GetPath().CStr()) || file.GetLength() < 24) return -1;
    const uint8_t* b = file.GetBuffer();
    // Bytes 16 to 19 follow the 8-byte PNG signature and the IHDR chunk's length and type, and
    // hold the width big-endian: 00 00 03 C0 gives 3 × 256 + 192 = 960.
    return (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  }
  std::vector<int> PartCommands(const TObjectHandle& action) const {
    TObjectList parts;
    // Sorted parts keep the commands in the order the expected vectors list them.
    action.GetLinksSorted(ActionActionParts, parts);
    std::vector<int> commands;
    for (const TObjectHandle& part : parts) commands.push_back(part.GetInt(ActionPartCommand));
    return commands;
  }

  // Declared before game, log is constructed first and sees everything LoadGame reports in SetUp.
  TLogCapture log;
  TKestrovaneGame game;
};

TEST_F(DemoGame, TwoScenesWithWaySystemsAndTheStartScene) {
  const TObjectHandle settings = game.GetGameObject();
  EXPECT_EQ(settings.GetPoint(GameWindowResolution), (TPoint{640, 360}));
  EXPECT_EQ(settings.GetString(GameGameName), "The Garden Key");
  EXPECT_EQ(settings.GetString(GameCompanyName), "Kestrovane Demo");
  const TObjectList scenes = Links(settings, GameSceneLinks);
  ASSERT_EQ(scenes.size(), 2u);
  // scenes[0] must be the start scene, and its picture is the one that must be exactly 640 pixels
  // wide.
  EXPECT_TRUE(settings.GetLink(GameFirstScene) == scenes[0]);
  for (const TObjectHandle& scene : scenes) {
    ExpectPicture(scene.GetSprite(SceneSprite));
    const TObjectHandle waySystem = scene.GetLink(SceneCurrentWaySystem);
    TVPoint border;
    // GetVPoint returns the point count, so the border must have at least 3 points.
    EXPECT_GE(waySystem.GetVPoint(WaySystemBorder, border), 3);
    EXPECT_GE(Links(waySystem, WaySystemPoints).size(), 2u);
  }
  EXPECT_EQ(PngWidth(scenes[0].GetSprite(SceneSprite)), 640);
  EXPECT_EQ(PngWidth(scenes[1].GetSprite(SceneSprite)), 960);  // wider than the screen: it scrolls
}

TEST_F(DemoGame, HeroWalksStandsAndTalksInFourDirections) {
  const TObjectHandle hero = game.GetGameObject().GetLink(GameFirstCharacter);
  EXPECT_EQ(hero.GetName().ToWx(), "Robin");
  EXPECT_TRUE(hero.GetLink(CharacterStartObject).GetParent() == game.GetGameObject().GetLink(GameFirstScene));
  EXPECT_FALSE(Links(hero, CharacterInterfaces).empty());
  const TObjectHandle outfit = hero.GetLink(CharacterCurrentOutfit);
  for (int field : {OutfitWalkAnimations, OutfitStandingAnimations, OutfitTalkAnimations}) {
    std::vector<int> directions;
    for (const TObjectHandle& animation : Links(outfit, field)) {
      directions.push_back(animation.GetInt(AnimationDirection));
      TVSprite frames;
      EXPECT_GE(animation.GetVSprite(AnimationSprites, frames), 1);
      for (const TSprite& frame : frames) ExpectPicture(frame);
    }
    std::sort(directions.begin(), directions.end());
    // After sorting, each set must hold exactly the four directions once each, so a duplicate or a
    // gap fails.
    EXPECT_EQ(directions, (std::vector<int>{0, 90, 180, 270})) << field;
  }
}

TEST_F(DemoGame, KeyDoorAndDialogAreWiredByActions) {
  const TObjectHandle key = Named(eObjects, "Brass key");
  EXPECT_TRUE(key.GetBool(ObjectIsItem));
  const TObjectHandle onDesk = Named(eObjects, "Key on the desk");
  const TObjectList takes = Links(onDesk, ObjectActions);
  ASSERT_FALSE(takes.empty());
  EXPECT_EQ(PartCommands(takes[0]), (std::vector<int>{150, 139, 23}));  // add item, set condition, say

  const TObjectHandle door = Named(eObjects, "Door");
  bool unlocks = false, leaves = false;
  for (const TObjectHandle& action : Links(door, ObjectActions)) {
    // Any door action with the key as its fixture counts, whatever its position.
    if (action.GetLink(ActionFixture) == key) unlocks = true;
    TObjectList parts;
    action.GetLinksSorted(ActionActionParts, parts);
    for (const TObjectHandle& part : parts)
      if (part.GetInt(ActionPartCommand) == 10)
        leaves = part.GetLink(ActionPartLink).GetParent() == Named(eScenes, "Garden");
  }
  EXPECT_TRUE(unlocks);
  EXPECT_TRUE(leaves);

  const TObjectHandle gardener = Named(eCharacters, "Gardener");
  const TObjectList dialogs = Links(gardener, CharacterDialogs);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Links(dialogs[0], DialogDialogParts).size(), 3u);
  EXPECT_FALSE(game.GetGameObject().GetLink(GameStartAction).IsEmpty());
}

TEST_F(DemoGame, CommandBarFontsCursorAndLoadingScreen) {
  const TObjectList interfaces = Links(game.GetGameObject(), GameInterfaces);
  ASSERT_EQ(interfaces.size(), 1u);
  int commands = 0, slots = 0;
  for (const TObjectHandle& button : Links(interfaces[0], InterfaceButtons)) {
    // Adding the bool results counts buttons of type 3 and of type 0. Buttons of other types are
    // only checked for their active picture.
    commands += button.GetInt(ButtonType) == 3;
    slots += button.GetInt(ButtonType) == 0;
    ExpectPicture(button.GetLink(ButtonActiveSprite).GetSprite(SpriteSprite));
  }
  EXPECT_EQ(commands, 5);
  EXPECT_EQ(slots, 3);
  EXPECT_FALSE(interfaces[0].GetLink(InterfaceStandardCommand).IsEmpty());

  const TObjectList fonts = Links(game.GetGameObject(), GameFontLinks);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_TRUE(fonts[0].GetBool(FontTrueTypeFont));
  TMemoryFile face;
  ASSERT_TRUE(TComposedFileManager::GetMemoryFile(face, fonts[0].GetPath(FontTrueTypeFontPath).string()));
  // The first four bytes must be 00 01 00 00, the version field a TrueType font file starts with.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(face.GetBuffer()), 4), std::string("\0\1\0\0", 4));
  TVRect letters;
  // The bitmap font needs one letter rectangle per entry of its alphabet string.
  EXPECT_EQ(static_cast<size_t>(fonts[1].GetVRect(FontLetters, letters)), fonts[1].GetString(FontAlphabet).size());
  ExpectPicture(fonts[1].GetSprite(FontSprite));

  // Both build and measure in the font manager, without a message.
  log.Clear();
  TFontManager manager;
  manager.CreateFonts(fonts);
  for (const TObjectHandle& font : fonts) {
    manager.SelectFont(font);
    TSize size;
    manager.GetTextSize("Look at the door", size);
    EXPECT_GT(size.width, 60) << font.GetName().ToWx();
    EXPECT_GT(manager.GetLineHeight(), 10) << font.GetName().ToWx();
  }
  // gtest builds the streamed message only on failure, so front() never runs on an empty record
  // list.
  EXPECT_TRUE(log.Records().empty()) << log.Records().front().text;

  const TObjectList cursors = Links(game.GetGameObject(), GameCursors);
  ASSERT_EQ(cursors.size(), 1u);
  // The one cursor must link an active animation.
  EXPECT_FALSE(cursors[0].GetLink(CursorActiveAnimation).IsEmpty());

  const TObjectHandle loading = game.GetGameObject().GetLink(GameLoading);
  ExpectPicture(loading.GetSprite(LoadingSprite));
  ExpectPicture(loading.GetSprite(LoadingStatusSprite));
}

}  // namespace
