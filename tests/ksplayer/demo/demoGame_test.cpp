// The demo game as the player loads it: what it holds for the features that
// later parts of the player run (two scenes with their music, a walking and
// talking hero, an item, a door with its sound, butterflies, a dialog, the
// command bar, fonts, a cursor, the loading screen, a turning 3-D crystal),
// and that every picture, sound and model it names comes out of demo.kes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "demoGameFile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/memfile.h"
#include <assimp/scene.h>

#include "graphicslib/gl_client_state.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/graphics_instance.h"
#include "kscommon/fontManager.h"
#include "ksplayer/animations/animationGame.h"
#include "kstables/animation.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "mmedialib/soundDecoder.h"
#include "modellib/model.h"
#include "modellib/modelAnimation.h"
#include "modellib/modelCache.h"
#include "modellib/modelImport.h"
#include "testsupport/gl_test_window.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_drawn_object.h"

namespace {

using namespace xmlname;

// Each test gets a fresh fixture. SetUp opens demo.kes as the main container and loads its project
// into game. TearDown closes every container again, so no test sees a file that another test left
// open.
class DemoGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // OpenDemoGame returns an empty name when the container does not open. The ASSERT then stops
    // SetUp, and gtest does not run the test body.
    const std::string entry = OpenDemoGame();
    ASSERT_FALSE(entry.empty());
    // The project is loaded by two calls, with 0 and then 1 as the third argument. Both must
    // succeed before the log is checked.
    ASSERT_TRUE(game.LoadGame(entry, TContainerPasswords::GameData(), 0, false, nullptr, nullptr));
    ASSERT_TRUE(game.LoadGame(entry, TContainerPasswords::GameData(), 1, false, nullptr, nullptr));
    // This is an EXPECT rather than an ASSERT. A load that logs errors or warnings fails the test,
    // but its body still runs, so the other checks report as well.
    EXPECT_EQ(log.Count(LOG_ERROR) + log.Count(LOG_WARNING), 0u);
  }
  void TearDown() override { TComposedFileManager::CloseAll(); }

  // Copies an object's links for one field into a new list, in the order GetLinks gives them. The
  // tests index into that list, so this order decides what scenes[0] or actions[1] refer to.
  TObjectList Links(const TObjectHandle& object, int field) const {
    TObjectList list;
    object.GetLinks(field, 0, list);
    return list;
  }
  // A name that is not found fails the test here but still returns an empty handle, and the test
  // goes on using it.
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
    // A file shorter than 24 bytes cannot hold the width, so -1 comes back and the caller's width
    // comparison fails rather than reading past the buffer.
    if (!TComposedFileManager::GetMemoryFile(file, sprite.GetPath().CStr()) || file.GetLength() < 24) return -1;
    const uint8_t* b = file.GetBuffer();
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type.
    // Bytes 16 to 19 are therefore the width, big-endian: 00 00 02 80 gives 2 × 256 + 128 = 640.
    return (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  }
  // The sound an entry name names comes out of the game file and decodes
  // to at least the given length.
  static void ExpectSound(const std::string& entry, int64_t atLeastMs) {
    TMemoryFile file;
    // An ASSERT inside a helper returns only from the helper. A missing entry or an undecodable
    // sound ends this check, and the calling test carries on.
    ASSERT_TRUE(TComposedFileManager::GetMemoryFile(file, entry)) << entry;
    auto decoder = soundengine::OpenSoundDecoder(file.GetBuffer(), static_cast<size_t>(file.GetLength()), entry);
    ASSERT_NE(decoder, nullptr) << entry;
    EXPECT_GE(decoder->GetLengthMs(), atLeastMs) << entry;
  }
  std::vector<int> PartCommands(const TObjectHandle& action) const {
    TObjectList parts;
    // The parts come from GetLinksSorted, so the commands are in sorted part order, and the
    // expected vectors in the tests are written in that order.
    action.GetLinksSorted(ActionActionParts, parts);
    std::vector<int> commands;
    for (const TObjectHandle& part : parts) commands.push_back(part.GetInt(ActionPartCommand));
    return commands;
  }

  // log is declared before game, so it is constructed first and already captures what LoadGame
  // reports in SetUp. It is also destroyed after game.
  TLogCapture log;
  TKestrovaneGame game;
};

TEST_F(DemoGame, TwoScenesWithWaySystemsAndTheStartScene) {
  const TObjectHandle settings = game.GetGameObject();
  // The 640 by 360 window is the screen that the scene picture widths at the end of this test are
  // measured against.
  EXPECT_EQ(settings.GetPoint(GameWindowResolution), (TPoint{640, 360}));
  EXPECT_EQ(settings.GetString(GameGameName), "The Garden Key");
  EXPECT_EQ(settings.GetString(GameCompanyName), "Kestrovane Demo");
  const TObjectList scenes = Links(settings, GameSceneLinks);
  ASSERT_EQ(scenes.size(), 2u);
  // The start scene must be the first entry of the scene list, because scenes[0] is the scene
  // whose picture must be exactly screen-wide.
  EXPECT_TRUE(settings.GetLink(GameFirstScene) == scenes[0]);
  for (const TObjectHandle& scene : scenes) {
    ExpectPicture(scene.GetSprite(SceneSprite));
    const TObjectHandle waySystem = scene.GetLink(SceneCurrentWaySystem);
    TVPoint border;
    // GetVPoint returns the number of points read. At least 3 border points enclose an area, and
    // the way system must hold more than one point.
    EXPECT_GE(waySystem.GetVPoint(WaySystemBorder, border), 3);
    EXPECT_GE(Links(waySystem, WaySystemPoints).size(), 2u);
  }
  EXPECT_EQ(PngWidth(scenes[0].GetSprite(SceneSprite)), 640);
  EXPECT_EQ(PngWidth(scenes[1].GetSprite(SceneSprite)), 960);  // wider than the screen: it scrolls
}

TEST_F(DemoGame, HeroWalksStandsAndTalksInFourDirections) {
  const TObjectHandle hero = game.GetGameObject().GetLink(GameFirstCharacter);
  EXPECT_EQ(hero.GetName().ToWx(), "Robin");
  // The hero's start object must lie in the first scene, which is checked by comparing its parent
  // with GameFirstScene.
  EXPECT_TRUE(hero.GetLink(CharacterStartObject).GetParent() == game.GetGameObject().GetLink(GameFirstScene));
  EXPECT_FALSE(Links(hero, CharacterInterfaces).empty());
  const TObjectHandle outfit = hero.GetLink(CharacterCurrentOutfit);
  // Each of the three sets must hold exactly one animation per direction. Sorting first makes the
  // link order irrelevant. A duplicate or a missing direction changes the vector, so {0, 90, 90,
  // 270} fails.
  for (int field : {OutfitWalkAnimations, OutfitStandingAnimations, OutfitTalkAnimations}) {
    std::vector<int> directions;
    for (const TObjectHandle& animation : Links(outfit, field)) {
      directions.push_back(animation.GetInt(AnimationDirection));
      TVSprite frames;
      EXPECT_GE(animation.GetVSprite(AnimationSprites, frames), 1);
      for (const TSprite& frame : frames) ExpectPicture(frame);
    }
    std::sort(directions.begin(), directions.end());
    EXPECT_EQ(directions, (std::vector<int>{0, 90, 180, 270})) << field;
  }
}

TEST_F(DemoGame, KeyDoorAndDialogAreWiredByActions) {
  const TObjectHandle key = Named(eObjects, "Brass key");
  EXPECT_TRUE(key.GetBool(ObjectIsItem));
  const TObjectHandle onDesk = Named(eObjects, "Key on the desk");
  const TObjectList takes = Links(onDesk, ObjectActions);
  ASSERT_FALSE(takes.empty());
  // Only the first action on the desk key is checked.
  EXPECT_EQ(PartCommands(takes[0]), (std::vector<int>{150, 139, 23}));  // add item, set condition, say

  const TObjectHandle door = Named(eObjects, "Door");
  bool unlocks = false, leaves = false;
  for (const TObjectHandle& action : Links(door, ObjectActions)) {
    // Any door action whose fixture is the key counts as unlocking, wherever it sits in the list.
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

  // Q quits: the game's key binding.
  const TObjectList keys = Links(game.GetGameObject(), GameActions);
  // Exactly one action hangs on the game object itself. Its execution type is compared with the
  // character code of 'q'.
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].GetInt(ActionExecutionType), 'q');
  EXPECT_EQ(PartCommands(keys[0]), (std::vector<int>{55}));
}

TEST_F(DemoGame, ScenesPlayMusicTheLockClicksAndButterfliesFly) {
  for (const TObjectHandle& scene : Links(game.GetGameObject(), GameSceneLinks)) {
    // Every scene plays music at volume 70, and each track must decode to at least 2000 ms.
    EXPECT_EQ(scene.GetInt(SceneMusicVolume), 70);
    ExpectSound(scene.GetPath(SceneBackgroundMusic).string(), 2000);
  }
  const TObjectHandle key = Named(eObjects, "Brass key");
  std::string click;
  for (const TObjectHandle& action : Links(Named(eObjects, "Door"), ObjectActions)) {
    // Only the door action used with the key is checked. Its third part, at index 2, carries the
    // click's path; at() throws if there are fewer parts, and gtest reports that as a failure.
    if (!(action.GetLink(ActionFixture) == key)) continue;
    EXPECT_EQ(PartCommands(action), (std::vector<int>{139, 150, 24, 23}));  // ..., play sound, say
    TObjectList parts;
    action.GetLinksSorted(ActionActionParts, parts);
    click = parts.at(2).GetPath(ActionPartPath).string();
  }
  ExpectSound(click, 50);

  const TObjectHandle flowers = Named(eObjects, "Flowers");
  const TObjectList animations = Links(flowers, ObjectAnimations);
  ASSERT_EQ(animations.size(), 1u);
  TVSprite frames;
  // GetVSprite returns the frame count, so the flowers' animation must have exactly 4 frames, and
  // each must be in the game file.
  EXPECT_EQ(animations[0].GetVSprite(AnimationSprites, frames), 4);
  for (const TSprite& frame : frames) ExpectPicture(frame);
  EXPECT_EQ(animations[0].GetInt(AnimationNumberOfLoops), 0);  // until stopped
  bool starts = false;
  for (const TObjectHandle& action : Links(flowers, ObjectActions)) {
    // Actions whose commands are not exactly these three are skipped.
    if (PartCommands(action) != std::vector<int>{19, 23, 19}) continue;  // start, say, stop
    TObjectList parts;
    action.GetLinksSorted(ActionActionParts, parts);
    // The first and third parts use the same command on the same animation and differ only by
    // their int, 0 in the first and 1 in the third. Each matching action overwrites starts, so the
    // last one decides.
    starts = parts[0].GetLink(ActionPartLink) == animations[0] && parts[0].GetInt(ActionPartInt) == 0 &&
             parts[2].GetLink(ActionPartLink) == animations[0] && parts[2].GetInt(ActionPartInt) == 1;
  }
  EXPECT_TRUE(starts);
}

TEST_F(DemoGame, CommandBarFontsCursorAndLoadingScreen) {
  const TObjectList interfaces = Links(game.GetGameObject(), GameInterfaces);
  ASSERT_EQ(interfaces.size(), 1u);
  // byType counts buttons by type 0 to 4 and starts zeroed. A type outside that range is not
  // counted, but its pictures are still checked.
  int byType[5] = {};
  for (const TObjectHandle& button : Links(interfaces[0], InterfaceButtons)) {
    const int type = button.GetInt(ButtonType);
    if (type >= 0 && type < 5) ++byType[type];
    // The active and the inactive sprite of every button must both come out of the game file.
    ExpectPicture(button.GetLink(ButtonActiveSprite).GetSprite(SpriteSprite));
    ExpectPicture(button.GetLink(ButtonInactiveSprite).GetSprite(SpriteSprite));
  }
  EXPECT_EQ(byType[3], 5);  // commands
  EXPECT_EQ(byType[0], 3);  // item slots
  EXPECT_EQ(byType[1], 1);  // and their arrows
  EXPECT_EQ(byType[2], 1);
  EXPECT_EQ(byType[4], 2);  // Save and Load
  EXPECT_FALSE(interfaces[0].GetLink(InterfaceStandardCommand).IsEmpty());
  // Save and Load keep the same bookmark; saving leaves its own action out.
  const TObjectList saveActions = Links(Named(eButtons, "Save"), ButtonActions);
  const TObjectList loadActions = Links(Named(eButtons, "Load"), ButtonActions);
  ASSERT_EQ(saveActions.size(), 1u);
  ASSERT_EQ(loadActions.size(), 1u);
  EXPECT_EQ(PartCommands(saveActions[0]), (std::vector<int>{145, 23}));
  EXPECT_EQ(PartCommands(loadActions[0]), std::vector<int>{145});
  TObjectList saveParts, loadParts;
  saveActions[0].GetLinksSorted(ActionActionParts, saveParts);
  loadActions[0].GetLinksSorted(ActionActionParts, loadParts);
  // Both buttons use command 145, told apart by its int: 1 on Save and 0 on Load. AltInt2 must be
  // 0 on Save.
  EXPECT_EQ(saveParts[0].GetInt(ActionPartInt), 1);
  EXPECT_EQ(saveParts[0].GetInt(ActionPartAltInt2), 0);
  EXPECT_EQ(loadParts[0].GetInt(ActionPartInt), 0);
  EXPECT_EQ(saveParts[0].GetInt(ActionPartAltInt), loadParts[0].GetInt(ActionPartAltInt));

  // The dialog's panel and arrows.
  const TObjectHandle hero = game.GetGameObject().GetLink(GameFirstCharacter);
  // The hero carries the dialog panel's picture and the four scroll arrow pictures, each of which
  // must be in the game file.
  for (int field : {CharacterDialogSprite, CharacterDialogActiveScrollUp, CharacterDialogInactiveScrollUp,
                    CharacterDialogActiveScrollDown, CharacterDialogInactiveScrollDown})
    ExpectPicture(hero.GetSprite(field));

  const TObjectList fonts = Links(game.GetGameObject(), GameFontLinks);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_TRUE(fonts[0].GetBool(FontTrueTypeFont));
  TMemoryFile face;
  ASSERT_TRUE(TComposedFileManager::GetMemoryFile(face, fonts[0].GetPath(FontTrueTypeFontPath).string()));
  // The first four bytes must be 00 01 00 00, the version field a TrueType font file starts with.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(face.GetBuffer()), 4), std::string("\0\1\0\0", 4));
  TVRect letters;
  // The bitmap font needs one rectangle per alphabet entry, so the count GetVRect returns must
  // equal the alphabet string's size.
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
    // In each font, including the bitmap one, the 16-character sample must be wider than 60 and a
    // line taller than 10.
    EXPECT_GT(size.width, 60) << font.GetName().ToWx();
    EXPECT_GT(manager.GetLineHeight(), 10) << font.GetName().ToWx();
  }
  // gtest evaluates the streamed message only when the check fails, so front() is called only when
  // there is a record.
  EXPECT_TRUE(log.Records().empty()) << log.Records().front().text;

  const TObjectList cursors = Links(game.GetGameObject(), GameCursors);
  ASSERT_EQ(cursors.size(), 1u);
  EXPECT_FALSE(cursors[0].GetLink(CursorActiveAnimation).IsEmpty());

  const TObjectHandle loading = game.GetGameObject().GetLink(GameLoading);
  ExpectPicture(loading.GetSprite(LoadingSprite));
  ExpectPicture(loading.GetSprite(LoadingStatusSprite));
}

// The pixels a model animation's picture covers after drawing at the time.
std::vector<uint8_t> DrawnPicture(TModelAnimation& animation, int timeMs, int speed) {
  int frame = 0;
  // Update(270) runs before each draw. DrawFrame then renders at timeMs with the given speed, and
  // the model's render texture is read back.
  animation.Update(270);
  animation.DrawFrame(timeMs, speed, frame);
  // The buffer is sized for a square texture of kPictureSide pixels with 4 RGBA bytes each, which
  // is the layout glGetTexImage writes for GL_RGBA and GL_UNSIGNED_BYTE.
  std::vector<uint8_t> rgba(static_cast<size_t>(::Model::kPictureSide) * ::Model::kPictureSide * 4);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(animation.GetModel()->GetRenderTexture()));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // The texture was bound by a direct GL call outside the graphics layer, so ForgetBoundTexture
  // follows before anything else draws.
  ForgetBoundTexture();
  return rgba;
}

TEST_F(DemoGame, CrystalIsATurningModelOnTheStudyDesk) {
  const TObjectHandle crystal = Named(eCharacters, "Crystal");
  EXPECT_TRUE(crystal.GetLink(CharacterStartObject).GetParent() == Named(eScenes, "Study"));
  const TObjectHandle outfit = crystal.GetLink(CharacterCurrentOutfit);
  const std::string modelFile = outfit.GetPath(OutfitModel).string();
  TMemoryFile file;
  ASSERT_TRUE(TComposedFileManager::GetMemoryFile(file, modelFile)) << modelFile;
  TModelImport import;
  ASSERT_TRUE(import.Import(file.GetBuffer(), static_cast<size_t>(file.GetLength()))) << import.GetError();
  // The model file holds a single animation, and all four standing directions must play it as
  // index 0.
  ASSERT_EQ(import.GetScene()->mNumAnimations, 1u);
  const TObjectList standing = Links(outfit, OutfitStandingAnimations);
  ASSERT_EQ(standing.size(), 4u);
  for (const TObjectHandle& animation : standing) {
    EXPECT_TRUE(IsModelAnimation(animation));
    EXPECT_EQ(animation.GetInt(AnimationModelAnimIndex), 0);
  }

  // Played by a running animation, the crystal turns.
  if (!TGLTestWindow::HasDisplay()) GTEST_SKIP() << "drawing runs under xvfb-run";
  TGLTestWindow window(64, 64);
  ASSERT_TRUE(window.Ok()) << window.Error();
  TGraphicsOGL gfx(nullptr, false, true, 64 * 1024, 0, 0, false);
  TRect letterbox;
  ASSERT_TRUE(gfx.Init({64, 64}, {64, 64}, letterbox));
  // SetGraphics installs gfx for the animation code. It is reset to nullptr only after the model
  // cache is destroyed.
  SetGraphics(&gfx);
  {
    TTestDrawnObject owner;
    TGAnimation* turning = TGAnimation::StartAnimation(standing[0], &owner, false, 100.0f);
    ASSERT_NE(turning, nullptr);
    owner.AddAnimation(turning);
    TModelAnimation* model = turning->GetModelAnimation();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetModel(), nullptr);
    const int speed = standing[0].GetInt(AnimationModelAnimSpeed);
    // Two renders, at 0 ms and at 1000 ms, must each cover more than 10000 pixels and must differ,
    // which shows the crystal turning.
    const std::vector<uint8_t> start = DrawnPicture(*model, 0, speed);
    const std::vector<uint8_t> later = DrawnPicture(*model, 1000, speed);
    const auto covered = [](const std::vector<uint8_t>& rgba) {
      int count = 0;
      // A pixel counts as covered when its alpha byte is above 0; the alpha bytes are every fourth
      // byte, starting at index 3.
      for (size_t i = 3; i < rgba.size(); i += 4) count += rgba[i] > 0;
      return count;
    };
    EXPECT_GT(covered(start), 10000);
    EXPECT_NE(start, later);
    EXPECT_FALSE(gfx.CheckLastError());
    TGAnimation::DeleteAllRunningAnimations();
  }
  TModelCache::Destroy();
  SetGraphics(nullptr);
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
}

TEST_F(DemoGame, TheWindowsLookRunsAScript) {
  const TObjectList scripts = Links(game.GetGameObject(), GameScriptLinks);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].GetInt(ScriptType), 0);  // run by an action, not at load
  const std::string text = scripts[0].GetString(ScriptScript);
  // Only the presence of each call name with its opening parenthesis is checked, not how the
  // script uses it.
  for (const char* command : {"setVolume(", "getObject(", "startAction("})
    EXPECT_NE(text.find(command), std::string::npos) << command;

  const TObjectHandle window = Named(eObjects, "Window");
  const TObjectList actions = Links(window, ObjectActions);
  // The window has exactly two actions. The first, Daydream, has execution type 5, and the second
  // must hold the script command.
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].GetName().ToWx(), "Daydream");
  EXPECT_EQ(actions[0].GetInt(ActionExecutionType), 5);
  EXPECT_EQ(PartCommands(actions[1]), std::vector<int>{137});  // execute script
  TObjectList parts;
  actions[1].GetLinksSorted(ActionActionParts, parts);
  // The script part must link to the game's one script.
  EXPECT_TRUE(parts[0].GetLink(ActionPartLink) == scripts[0]);
}

}  // namespace
