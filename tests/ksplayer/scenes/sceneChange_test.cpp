// Scene changes: the order of leaving actions, the new scene's objects,
// entering actions and the transition; the sound fades and transitions of
// each fade effect; a failed capture; a menu opened over the playable scene
// and closed again; objects and characters kept across changes; where a
// character is placed; and the interaction cleared after every change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/animations/animationObject.h"
#include "ksplayer/menuPause.h"
#include "ksplayer/texts/textEvth.h"
#include "sceneFixture.h"
#include "testsupport/action_builder.h"

using namespace xmlname;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatNear;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Records every script an action part runs, with what the test wants to
// know of the game at that moment.
class TObservingScripts : public TRecordingScripts {
 public:
  // Called at each script run to describe the game at that moment; when unset, an empty string
  // follows the separator.
  std::function<std::string()> state;
  // Every script run is recorded as its text, then " | ", then the state, and is reported as
  // having succeeded.
  bool DoString(const std::string& text, const std::string&) override {
    calls.push_back(text + " | " + (state ? state() : std::string()));
    return true;
  }
};

class SceneChangeTest : public ::testing::Test, protected TSceneFixture {
 protected:
  SceneChangeTest() {
    // The fade overlay is drawn over the full 640 x 480 game area, which BlackFillAlphas relies
    // on.
    runtime.control.SetGameSize(640, 480);
    // Every presented frame takes 100 ms, so blocking transitions end.
    runtime.graphics.onPresent = [this] { runtime.clock.Advance(100); };
    // a is the fixture's starting scene; b is a second scene added for the changes.
    a = runtime.project.scene;
    b = runtime.project.Scene("B");
  }

  TObjectHandle Object(const TObjectHandle& room, const std::string& name, TPoint at = {}) {
    return runtime.project.Object(room, name, at);
  }
  // A scene action that runs a script saying its name.
  TObjectHandle SceneAction(const TObjectHandle& room, const std::string& name, int type) {
    // Type 32 runs when its scene is left and type 31 when it is entered, as the first test
    // checks.
    TObjectHandle action = runtime.project.OwnAction(room, SceneActions, name, type);
    // The part runs a script whose text is the action's name, so each recorded call starts with
    // that name.
    build.Part(action, {eCmdExecuteLuaString, {}, {}, 0, 0, 0, name});
    return action;
  }
  // Names are joined with a trailing space each, so the state reads for example "Bench presented
  // 3".
  std::string ObjectNames() const {
    std::string names;
    for (const auto& object : scene.GetSceneObjectList()) names += std::string(object->GetHandle().GetName().CStr()) + " ";
    return names;
  }
  void SetFade(int effect, int delay) {
    Game().SetInt(GameFadeEffect, effect, 2);
    Game().SetInt(GameFadeDelay, delay, 2);
  }
  // Only black fills of the whole game area are the fade overlay; their alphas, one per presented
  // frame, show the fade's steps.
  std::vector<float> BlackFillAlphas() const {
    std::vector<float> alphas;
    for (const auto& draw : runtime.graphics.draws)
      if (draw.kind == TRecordingGraphics::eFill && draw.source == TRect{0, 0, 640, 480} && draw.colour == 0)
        alphas.push_back(draw.alpha);
    return alphas;
  }

  TActionBuilder build{runtime.project};
  TObjectHandle a, b;
};

}  // namespace

// The leaving script still sees the old scene's objects, the entering script already sees the new
// ones, and neither comes after a new frame was presented; a's entering action and b's leaving
// action must not run at all.
TEST_F(SceneChangeTest, LeavingActionsRunBeforeTheNewObjectsAndEnteringActionsBeforeTheTransition) {
  Object(a, "Bench");
  Object(b, "Chest");
  SceneAction(a, "leaving", 32);
  SceneAction(a, "entering a", 31);
  SceneAction(b, "entering", 31);
  SceneAction(b, "leaving b", 32);
  TObservingScripts scripts;
  scripts.state = [this] { return ObjectNames() + "presented " + std::to_string(runtime.graphics.presentCount); };
  Show(a);
  scripts.calls.clear();
  runtime.control.calls.clear();
  SetFade(1, 300);
  const int presented = runtime.graphics.presentCount;

  scene.ShowScene(b, true);
  const std::string before = std::to_string(presented);
  std::vector<std::string> runs;
  // Only the calls recorded through DoString carry the separator; other recorded calls are left
  // out.
  for (const std::string& call : scripts.calls)
    if (call.find(" | ") != std::string::npos) runs.push_back(call);
  EXPECT_THAT(runs, ElementsAre("leaving | Bench presented " + before, "entering | Chest presented " + before));
  EXPECT_GT(runtime.graphics.presentCount, presented);  // the fade-in came after
  EXPECT_EQ(Game().GetLink(GameCurrentScene), b);
  EXPECT_FALSE(scene.IsFading());
  // A change leaves a pending ignore of the next click, hides the cursor first and shows it again,
  // and calls follow exactly once.
  EXPECT_TRUE(runtime.control.TakeIgnoreClick());
  const auto& calls = runtime.control.calls;
  EXPECT_EQ(calls.front(), "hide cursor");
  EXPECT_THAT(calls, Contains("show cursor"));
  EXPECT_EQ(runtime.control.CallsStartingWith("follow").size(), 1u);
}

// effect is the game's fade effect, fade whether the change asks for fading, soundFades the
// expected sound fade calls without the step calls, and captures the expected number of screen
// captures.
struct EffectCase {
  int effect;
  bool fade;
  std::vector<std::string> soundFades;
  int captures;
};

TEST_F(SceneChangeTest, FadeEffectsStartTheirSoundFadesAndTransitions) {
  const std::vector<EffectCase> cases = {
      {0, true, {"fade 0 1000 mark 1"}, 0},
      {1, true, {"fade 1 1000 mark 1"}, 0},
      {2, true, {"fade 2 1000 mark 1"}, 0},
      {3, true, {"fade 2 500 mark 1", "fade 1 500 mark 1"}, 0},
      {4, true, {"fade 4 1000 mark 1"}, 2},
      {5, true, {"fade 4 1000 mark 1"}, 2},
      {6, true, {"fade 4 1000 mark 1"}, 2},
      {7, true, {"fade 2 500 mark 1", "fade 1 500 mark 1"}, 0},
      {12, true, {"fade 12 1000 mark 1"}, 2},  // an unknown effect by its number, drawn as nothing
      {4, false, {"fade 4 1000 mark 1"}, 0},   // without fading only the sound fade after the change
  };
  runtime.graphics.SetCaptureSucceeds(true);
  for (const EffectCase& c : cases) {
    SCOPED_TRACE("effect " + std::to_string(c.effect) + (c.fade ? "" : " without fading"));
    SetFade(c.effect, 1000);
    runtime.sound.Clear();
    runtime.graphics.captureCount = 0;
    // Odd effects change to a and even ones to b.
    scene.ShowScene(c.effect % 2 ? a : b, c.fade);
    std::vector<std::string> fades;
    for (const std::string& call : runtime.sound.CallsStartingWith("fade "))
      if (call.compare(0, 10, "fade step ") != 0) fades.push_back(call);
    EXPECT_THAT(fades, ElementsAreArray(c.soundFades));
    EXPECT_EQ(runtime.graphics.captureCount, c.captures);
  }
}

TEST_F(SceneChangeTest, FadeInAndOutSplitsTheDelay) {
  Show(a);
  // A delay of 1001 is split into two halves of 500 ms.
  SetFade(3, 1001);
  runtime.graphics.Clear();
  scene.ShowScene(b, true);
  // 100 ms a frame: out to black over 500 ms, then in from black over 500.
  const std::vector<float> expected = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
  const std::vector<float> alphas = BlackFillAlphas();
  ASSERT_EQ(alphas.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_THAT(alphas[i], FloatNear(expected[i], 0.002f)) << i;
}

// Effect 2 fades out only and then shows the new scene at once, playing the new scene's music.
TEST_F(SceneChangeTest, FadeOutThenTheNewSceneAtOnceWithItsMusic) {
  b.SetPath(SceneBackgroundMusic, "music/b.ogg", 2);
  Show(a);
  SetFade(2, 300);
  runtime.graphics.Clear();
  runtime.sound.Clear();
  scene.ShowScene(b, true);
  // 300 ms at 100 ms a frame gives three frames of the fade out.
  EXPECT_EQ(BlackFillAlphas().size(), 3u);  // only the fade out
  EXPECT_THAT(runtime.sound.calls, Contains("play music/b.ogg vol 100 bal 0 loop 1 reuse 0 fade 0 kind 0 offset 0"));
}

// When the screen capture fails, the transition is skipped with no frame presented, yet the scene
// still changes and no fade is left running.
TEST_F(SceneChangeTest, FailedCaptureSkipsTheTransition) {
  Show(a);
  SetFade(4, 1000);
  runtime.graphics.SetCaptureSucceeds(false);
  runtime.graphics.Clear();
  const int presented = runtime.graphics.presentCount;
  scene.ShowScene(b, true);
  EXPECT_EQ(runtime.graphics.presentCount, presented);
  EXPECT_EQ(Game().GetLink(GameCurrentScene), b);
  EXPECT_FALSE(scene.IsFading());
}

// A menu over the playable scene suspends its actions, animations and texts,
// hides its dialog and captures the screen; closing it brings all of it back
// as it was, without the time spent in the menu.
TEST_F(SceneChangeTest, MenuRoundTripReturnsToTheSameScene) {
  // The playable scene scrolls over 1280 pixels and the menu over only 1000, so the menu's scroll
  // must be clamped.
  a.SetSprite(SceneSprite, TSprite(std::filesystem::path(runtime.project.Picture("wide", 1280, 480))), 2);
  a.SetRect(SceneScrollableArea, {0, 0, 1280, 480}, 2);
  TObjectHandle menu = runtime.project.Scene("Menu");
  menu.SetBool(SceneIsMenu, true, 2);
  menu.SetSprite(SceneSprite, TSprite(std::filesystem::path(runtime.project.Picture("menu", 1000, 480))), 2);
  menu.SetRect(SceneScrollableArea, {0, 0, 1000, 480}, 2);
  TObjectHandle cursor = runtime.project.Cursor("Arrow");
  menu.AddLink(SceneCursor, cursor, false);
  TObjectHandle well = Object(a, "Well");
  TObjectHandle splash = runtime.project.Animation(well, ObjectAnimations, "Splash",
                                                   runtime.project.Frames({"s1", "s2", "s3", "s4"}), 100, 0);
  TObjectHandle trace = build.Value("Trace", 0);
  TObjectHandle waiting =
      build.Action("Waiting", {{eCmdPause, {}, {}, 1000}, {eCmdSetValue, trace, {}, 0, 1}});
  TObjectHandle talk = runtime.project.game.CreateObject(eDialogs, TObjectHandle(), -1);
  talk.SetName(TUtf8String("Talk"));
  TTestCharacter* hero = AddCharacter("Hero", a);
  // From here on, presenting a frame does not advance the clock; the test moves time itself.
  runtime.graphics.onPresent = nullptr;

  Show(a);
  scene.SetScrollX(400);
  TGAction::AddRunningAction(waiting);
  TActionBuilder::Frame(runtime.clock, 10);  // the pause starts
  TGAnimation* playing = StartAnimationObject(splash, false);
  ASSERT_NE(playing, nullptr);
  runtime.clock.Advance(250);
  TGAnimation::UpdateRunningAnimations();
  const int frameBefore = playing->GetCurrentFrame();
  const TObjectHandle hello = runtime.project.Text("Hello");  // shown for 650 ms
  THText line(runtime.project.game.CreateActiveObject(eActiveTexts, hello), hello, nullptr, {}, 0, {}, {}, false, true);
  runtime.control.StartDialog(talk);
  runtime.control.calls.clear();
  runtime.graphics.captureCount = 0;

  scene.ShowScene(menu, false);
  EXPECT_TRUE(scene.IsInMenu());
  // The playable scene's scroll of 400 is clamped to the menu's widest scroll, 1000 - 640 = 360.
  EXPECT_EQ(scene.GetScrollPosition(), (TPoint{360, 0}));  // the playable scene's scroll, clamped
  EXPECT_TRUE(TGAction::GetRunningActions().front()->IsSuspended());
  EXPECT_TRUE(playing->IsSuspended());
  EXPECT_EQ(Game().GetLink(GameHiddenDialog), talk);
  EXPECT_EQ(runtime.control.GetDialog(), TObjectHandle());
  EXPECT_NE(runtime.graphics.GetScreenPicture(), nullptr);  // the thumbnail of a save from the menu
  EXPECT_TRUE(line.IsHidden());
  EXPECT_THAT(runtime.control.calls, Contains("cursor " + std::to_string(cursor.GetObjectId().GetObjectId()) + " active"));
  TObjectHandle saved;
  TPoint savedScroll;
  scene.GetSaveSceneAndScroll(saved, savedScroll);
  EXPECT_EQ(saved, a);
  // The saved scroll keeps the unclamped 400 of the playable scene.
  EXPECT_EQ(savedScroll, (TPoint{400, 0}));

  runtime.clock.Advance(5000);  // in the menu
  TActionBuilder::Frame(runtime.clock, 10);
  TGAnimation::UpdateRunningAnimations();
  // The animation stays suspended in the menu, so five seconds there do not move its frame.
  EXPECT_EQ(playing->GetCurrentFrame(), frameBefore);
  runtime.control.calls.clear();

  scene.ShowScene(a, false);
  EXPECT_FALSE(scene.IsInMenu());
  EXPECT_FALSE(TGAction::GetRunningActions().front()->IsSuspended());
  EXPECT_FALSE(playing->IsSuspended());
  // The scene's objects are created anew on return, but the running animation is the same one and
  // hangs on the new Well.
  EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(splash), playing);  // the same, given back to the new Well
  ASSERT_EQ(scene.GetSceneObjectList().size(), 1u);
  EXPECT_THAT(scene.GetSceneObjectList().front()->GetOtherAnimations(), ElementsAre(playing));
  EXPECT_EQ(runtime.control.GetDialog(), talk);
  EXPECT_TRUE(Game().GetLink(GameHiddenDialog).IsEmpty());
  EXPECT_EQ(runtime.graphics.GetScreenPicture(), nullptr);
  EXPECT_FALSE(line.IsHidden());
  line.CheckTextTime();
  EXPECT_TRUE(line.IsActive());  // the menu's time does not count
  // The characters' timers are shifted by the time spent in the menu: 5000 ms plus the 10 ms
  // frame.
  EXPECT_THAT(hero->calls, Contains("shift timers 5010"));
  EXPECT_THAT(runtime.control.calls, Contains("center on character"));

  // The pause waited 250 ms before the menu; 750 ms are left.
  TActionBuilder::Frame(runtime.clock, 700);
  EXPECT_EQ(trace.GetInt(ValueInt), 0);
  // 250 + 700 + 60 ms passes the 1000 ms pause, and the next frame runs the part that sets Trace.
  TActionBuilder::Frame(runtime.clock, 60);
  TActionBuilder::Frame(runtime.clock, 10);
  EXPECT_EQ(trace.GetInt(ValueInt), 1);
}

TEST_F(SceneChangeTest, KeptObjectsHaveOneOwnerAtATime) {
  Object(a, "Bench");
  Object(a, "Lamp");
  Object(b, "Chest");
  TObjectHandle c = runtime.project.Scene("C");
  Show(a);
  std::vector<const TManagedObject*> before;
  for (const auto& object : scene.GetSceneObjectList()) before.push_back(object.get());

  // The second argument is the number of scene changes the objects are kept for; with 2, they are
  // still kept after showing b.
  scene.KeepObjects(1, 2);
  Show(b);
  // b shows only its own Chest while Bench and Lamp wait among the replaced objects.
  EXPECT_EQ(scene.GetReplacedObjectList().size(), 2u);
  EXPECT_EQ(scene.GetSceneObjectList().size(), 1u);
  Show(a);  // found again before the count runs down
  std::vector<const TManagedObject*> after;
  for (const auto& object : scene.GetSceneObjectList()) after.push_back(object.get());
  // Returning to a gives back the same object instances, not new ones, and resets their keep count
  // to 0.
  EXPECT_EQ(after, before);
  EXPECT_TRUE(scene.GetReplacedObjectList().empty());
  EXPECT_EQ(scene.GetSceneObjectList().front()->GetKeepCount(), 0);

  scene.KeepObjects(1, 2);
  Show(b);
  Show(c);
  EXPECT_TRUE(scene.GetReplacedObjectList().empty());  // 2, 1, then gone

  // A count below 1 keeps nothing.
  Show(a);
  scene.KeepObjects(1, 0);
  Show(b);
  EXPECT_TRUE(scene.GetReplacedObjectList().empty());
  scene.KeepObjects(1, -3);
  Show(a);
  EXPECT_TRUE(scene.GetReplacedObjectList().empty());

  // After a load the kept objects are given up.
  scene.KeepObjects(0, 3);
  Show(b);
  EXPECT_EQ(scene.GetReplacedObjectList().size(), 2u);
  scene.DeleteReplacedObjects();
  EXPECT_TRUE(scene.GetReplacedObjectList().empty());
}

TEST_F(SceneChangeTest, CharactersEnterAndLeaveTheShownScene) {
  TTestCharacter* hero = AddCharacter("Hero", a);
  TTestCharacter* maid = AddCharacter("Maid", b);
  Game().SetBool(GameKeepCharacterSpritesDuringMenus, false, 2);
  Show(a);
  hero->walkingSoundPlays = true;
  characterLog.clear();
  Show(b);
  EXPECT_THAT(scene.GetCharacterList(), ElementsAre(maid));
  // The number of draws depends on painting, so they are dropped before the order of the other
  // calls is compared.
  std::erase(characterLog, "Maid: draw");
  // The old scene's character is stopped and unloaded before the new scene's character is set up.
  EXPECT_THAT(characterLog, ElementsAre("Hero: stop walking sound", "Hero: unload graphics", "Hero: unload outfit",
                                        "Maid: start walking sound", "Maid: reset random timer", "Maid: rebuild scale 0",
                                        "Maid: preload outfit", "Maid: restart state animation", "Maid: standing"));

  // A kept character keeps its graphics while its count lasts, unless the
  // game keeps character graphics only during menus.
  scene.KeepObjects(2, 3);
  characterLog.clear();
  Show(a);
  EXPECT_THAT(characterLog, Not(Contains("Maid: unload graphics")));
  // The count of 3 has run down by one scene change to 2.
  EXPECT_EQ(maid->GetKeepCount(), 2);
  Game().SetBool(GameKeepCharacterSpritesDuringMenus, true, 2);
  characterLog.clear();
  Show(a);
  // With graphics kept only during menus, a change to a playable scene unloads the kept
  // character's graphics, while its count still runs down.
  EXPECT_THAT(characterLog, Contains("Maid: unload graphics"));
  EXPECT_EQ(maid->GetKeepCount(), 1);
}

TEST_F(SceneChangeTest, CharacterPlacedAtTheFirstObjectOrFacingAwayFromOne) {
  TTestCharacter* hero = AddCharacter("Hero", a);
  Object(b, "Gate", {320, 400});
  Object(b, "Tree", {10, 10});
  Show(a);
  // With no position given ({-1, -1}), the character is placed at the first object created in b,
  // the Gate, facing the direction passed.
  scene.ShowSceneWithCharacter({}, b, false, {-1, -1}, 90);
  EXPECT_THAT(hero->calls, Contains("place B (320,400) 90"));
  EXPECT_EQ(Game().GetLink(GameCurrentScene), b);

  TObjectHandle door = Object(a, "Door", {50, 60});
  door.SetInt(ObjectDirection, 90, 2);
  scene.ShowSceneOfObject({}, door, false, -1);
  // The character faces away from the door: 90 + 180 = 270.
  EXPECT_THAT(hero->calls, Contains("place Scene (50,60) 270"));
}

TEST_F(SceneChangeTest, InteractionIsClearedAfterEveryChange) {
  Object(a, "Bench");
  Show(a);
  TObjectHandle key = runtime.project.Item("Key");
  runtime.control.interaction.SetUsedItem(key, true);
  runtime.control.interaction.SetCurrentObject(scene.GetSceneObjectList().front().get());
  runtime.control.interaction.SaveCurrentObject();
  // Every change clears the used item and its picked flag, the saved and current object links, and
  // the interaction's drawn and saved objects.
  Show(b);
  EXPECT_TRUE(Game().GetLink(GameUsedItem).IsEmpty());
  EXPECT_FALSE(Game().GetBool(GameUsedItemPicked));
  EXPECT_TRUE(Game().GetLink(GameSavedObject).IsEmpty());
  EXPECT_TRUE(Game().GetLink(GameCurrentObject).IsEmpty());
  EXPECT_EQ(runtime.control.interaction.GetCurrentDrawnObject(), nullptr);
  EXPECT_EQ(runtime.control.interaction.GetSavedObject(), nullptr);
}
