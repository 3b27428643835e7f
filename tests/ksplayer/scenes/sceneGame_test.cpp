// The shown scene: draw order of static and moving entries, hit tests, the
// light-map colour, the snoop fade, the paging of the menu's savegame list,
// action areas, and the reactions to changes of the shown Scenes object.
#include "ksplayer/scenes/sceneEvth.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graphicslib/picture.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/scenes/objectGame.h"
#include "ksplayer/scenes/sceneActionarea.h"
#include "sceneFixture.h"

using namespace xmlname;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A savegame of the menu's list that records what the scene does with it.
class TTestSlot : public TSavegameSlot {
 public:
  // Every slot starts inactive, so only the slots the scene switches on count as shown; the
  // savegame-list test expects that to be the slots of the visible page.
  TTestSlot(int number, std::vector<std::string>& log) : number_(number), log_(log) { active_ = false; }
  int GetSlot() const override { return number_; }
  // The area is kept so that Draw and DrawTitle log where the scene placed the slot, which is one
  // of the SceneSavegameAreas rectangles.
  void SetArea(const TRect& area) override { area_ = area; }
  void DrawTitle() override { log_.push_back("title " + std::to_string(number_) + Where()); }
  void Draw() override { log_.push_back("slot " + std::to_string(number_) + Where()); }

 private:
  // Only the top-left corner is logged; for example, the second area gives " at 100,0".
  std::string Where() const { return " at " + std::to_string(area_.x) + "," + std::to_string(area_.y); }
  int number_;
  // A reference into the test's own vector, so the vector must outlive every slot the scene makes
  // from the factory.
  std::vector<std::string>& log_;
  TRect area_;
};

// The fixture is inherited so the tests reach runtime, scene and AddCharacter directly.
class SceneTest : public ::testing::Test, protected TSceneFixture {
 protected:
  // Every test of this suite runs against a 640 x 480 game; the particle test scrolls a wider
  // background inside it.
  SceneTest() { runtime.control.SetGameSize(640, 480); }

  // A scene object with a 20 x 20 polygon around its position and a draw order.
  TObjectHandle Placed(const std::string& name, TPoint at, int order, TObjectHandle room = {}) {
    // An empty room handle puts the object into the fixture project's default scene.
    TObjectHandle object = runtime.project.Object(room.IsEmpty() ? runtime.project.scene : room, name, at);
    // The square is 20 wide around the position: at {100, 100} it spans 90 to 110 on both axes,
    // and at {105, 100} it spans 95 to 115 in x. The hit test relies on these spans.
    object.SetVPoint(ObjectPolygon, {{at.x - 10, at.y - 10}, {at.x + 10, at.y - 10}, {at.x + 10, at.y + 10},
                                     {at.x - 10, at.y + 10}},
                     2);
    // ObjectCenter carries the draw order that the scene sorts by.
    object.SetInt(ObjectCenter, order, 2);
    return object;
  }
  // An object whose own animation moves: it is sorted with the characters.
  TObjectHandle Mover(const std::string& name, int order, const TObjectHandle& room) {
    // The position does not matter here; only the order and the moving animation decide where the
    // mover is drawn.
    TObjectHandle object = Placed(name, {0, 0}, order, room);
    TObjectHandle walk = runtime.project.Animation(object, ObjectAnimations, name + "Walk",
                                                   runtime.project.Frames({name + "w"}));
    // The move flag on the object's own animation is what the draw-order cases expect to sort the
    // object among the characters.
    walk.SetBool(AnimationMove, true, 2);
    object.AddLink(ObjectAnimation, walk, false);
    return object;
  }
  // The names come first-drawn first, so the last name is drawn on top.
  std::vector<std::string> DrawOrder() const {
    std::vector<std::string> names;
    for (TManagedObject* entry : scene.GetDrawList()) names.push_back(entry->GetHandle().GetName().CStr());
    return names;
  }
  void SetBackground(const TObjectHandle& shown, int width, int height) {
    // The parameter is a const handle, so it is copied to call the setters; the caller then shows
    // the same scene and sees the new picture.
    TObjectHandle mutableScene = shown;
    mutableScene.SetSprite(SceneSprite, TSprite(std::filesystem::path(runtime.project.Picture("bg", width, height))),
                           2);
    // The scrollable area is set to the picture's full size.
    mutableScene.SetRect(SceneScrollableArea, {0, 0, width, height}, 2);
  }
};

// One draw-order scenario. A leading '*' on an object name makes that object a mover, and the star
// is stripped from the name.
struct OrderCase {
  const char* name;
  std::vector<std::pair<std::string, int>> objects;  // in SceneObjects order
  // Characters are listed in game order, and the first one becomes the current character.
  std::vector<std::pair<std::string, int>> characters;
  // Names are listed bottom to top, as DrawOrder returns them.
  std::vector<std::string> expected;
};

}  // namespace

TEST_F(SceneTest, DrawOrderMergesMoversIntoStaticObjects) {
  std::vector<OrderCase> cases = {
      {"a character under a static object of the same order", {{"Table", 10}}, {{"Hero", 10}}, {"Hero", "Table"}},
      {"characters of one order in game order", {}, {{"Hero", 5}, {"Maid", 5}}, {"Hero", "Maid"}},
      {"moving objects after the characters of their order",
       {{"*Cart", 5}, {"Wall", 1}},
       {{"Hero", 5}},
       {"Wall", "Hero", "Cart"}},
      // SceneObjects in reverse: the first of the project list is drawn last.
      {"static objects keep their list order", {{"Front", 1}, {"Back", 9}}, {{"Hero", 5}}, {"Hero", "Back", "Front"}},
      {"movers sorted among themselves", {{"Post", 6}}, {{"Hero", 8}, {"Maid", 2}}, {"Maid", "Post", "Hero"}},
  };
  // Many characters with one order next to a static object of that same order: all of them must
  // come before the Pillar and keep the order in which they were added.
  OrderCase many{"32 movers of one order keep game order", {{"Pillar", 3}}, {}, {}};
  for (int i = 0; i < 32; ++i) many.characters.push_back({"C" + std::to_string(i), 3});
  for (const auto& character : many.characters) many.expected.push_back(character.first);
  many.expected.push_back("Pillar");
  cases.push_back(many);

  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh scene, so the objects of earlier cases stay out of its draw list.
    TObjectHandle room = runtime.project.Scene(c.name);
    for (const auto& [name, order] : c.objects) {
      const bool moves = name[0] == '*';
      if (moves)
        Mover(name.substr(1), order, room);
      else
        Placed(name, {0, 0}, order, room);
    }
    // SetDrawOrder overrides the order the character would otherwise be sorted by.
    for (const auto& [name, order] : c.characters) AddCharacter(name, room)->SetDrawOrder(order);
    // Showing the scene builds the draw list that DrawOrder reads.
    Show(room);
    EXPECT_THAT(DrawOrder(), ElementsAreArray(c.expected));
    // Dropping the characters lets the next case's first AddCharacter become current again and
    // keeps earlier characters out of its draw list; the fixture's vector still owns them.
    runtime.control.characters.clear();
    runtime.control.currentCharacter = nullptr;
  }
}

TEST_F(SceneTest, HitTestFindsTheTopmostUsableEntry) {
  // The first of the scene's objects is drawn last, over the others.
  Placed("Over", {105, 100}, 1);
  Placed("Under", {100, 100}, 1);
  AddCharacter("Hero", runtime.project.scene, {300, 300})->SetDrawOrder(5);
  Show(runtime.project.scene);
  // Under is drawn first, Over is drawn over it, and Hero, with order 5, is drawn last.
  ASSERT_THAT(DrawOrder(), ElementsAre("Under", "Over", "Hero"));
  // The point {100, 100} lies in both squares, and the topmost entry, Over, wins.
  EXPECT_EQ(scene.HitTest({100, 100})->GetHandle().GetName(), TUtf8String("Over"));
  // An x of 92 lies outside Over's 95 to 115 but inside Under's 90 to 110.
  EXPECT_EQ(scene.HitTest({92, 100})->GetHandle().GetName(), TUtf8String("Under"));
  EXPECT_EQ(scene.HitTest({300, 300}), nullptr);  // no command: characters are not hit
  TObjectHandle talk = runtime.project.Button(runtime.project.Interface("Verbs"), "Talk");
  talk.SetInt(ButtonUse, 1, 2);
  // With this command active, the current character becomes a hit target and the objects stop
  // being targets.
  talk.SetBool(ButtonUseOnCurrentCharacter, true, 2);
  SetCommand(talk);
  EXPECT_EQ(scene.HitTest({300, 300})->GetHandle().GetName(), TUtf8String("Hero"));
  EXPECT_EQ(scene.HitTest({100, 100}), nullptr);  // objects not usable with that command
  // A hidden scene hits nothing, even where a usable character stands.
  scene.SetVisible(false);
  EXPECT_EQ(scene.HitTest({300, 300}), nullptr);
}

TEST_F(SceneTest, LightColourFromTheLightMapOrTheBrightness) {
  TObjectHandle room = runtime.project.scene;
  // With no light map, the brightness alone sets the colour: 50 percent gives 0x7F in each colour
  // byte, with the top byte at 0xFF.
  room.SetInt(SceneBrightness, 50, 2);
  Show(room);
  EXPECT_EQ(scene.GetLightColor({5, 5}), static_cast<int>(0xFF7F7F7Fu));

  // A 4 x 2 light map over an 8 x 4 background: half scale.
  SetBackground(room, 8, 4);
  TPictureIO map;
  map.SetSize(4, 2);
  ASSERT_TRUE(map.InitMemory(false));
  for (int y = 0; y < 2; ++y) {
    uint8_t* row = map.GetRow(y);
    // WritePixel returns the position of the next pixel. Red grows with x (0, 40, 80, 120), green
    // is 0 on row 0 and 200 on row 1, and blue is 100.
    for (int x = 0; x < 4; ++x) row = map.WritePixel(row, static_cast<uint8_t>(40 * x), static_cast<uint8_t>(200 * y), 100, 255);
  }
  const std::string mapPath = (runtime.project.Dir() / "light.png").string();
  ASSERT_TRUE(map.SaveToFile(mapPath, false));
  // The path is set before brightness 100 and the new Show, so the map is loaded with the scene.
  room.SetPath(SceneLightMap, mapPath, 2);
  room.SetInt(SceneBrightness, 100, 2);
  Show(room);
  ASSERT_NE(scene.GetLightMapPicture()->GetPixels(), nullptr);
  // At half scale, {4, 2} reads map pixel {2, 1}, which is red 80, green 200 and blue 100. These
  // pack from the low byte up, and the top byte stays zero, unlike the colour from brightness
  // alone.
  EXPECT_EQ(scene.GetLightColor({4, 2}), 80 | 200 << 8 | 100 << 16);
  // The clamp lands on map pixel {0, 1}: red 0 and green 200.
  EXPECT_EQ(scene.GetLightColor({-50, 900}), 0 | 200 << 8 | 100 << 16);  // clamped to the border
  // The shown scene takes the new brightness without a new Show. At {7, 0} the map pixel {3, 0} is
  // 120, 0, 100, and at 50 percent that becomes 60, 0, 50.
  room.SetInt(SceneBrightness, 50, 0);
  EXPECT_EQ(scene.GetLightColor({7, 0}), 60 | 0 << 8 | 50 << 16);

  // A light map over a background without size gives no colours.
  room.SetSprite(SceneSprite, TSprite(), 2);
  // Without a sprite the background has no size, so the map cannot be scaled and the brightness
  // colour comes back.
  Show(room);
  EXPECT_EQ(scene.GetLightColor({4, 2}), static_cast<int>(0xFF7F7F7Fu));
  // Nor does a light map that does not load.
  SetBackground(room, 8, 4);
  // The path changes while the scene is shown; the file does not exist, so the brightness colour
  // stays.
  room.SetPath(SceneLightMap, (runtime.project.Dir() / "missing.png").string(), 0);
  EXPECT_EQ(scene.GetLightColor({4, 2}), static_cast<int>(0xFF7F7F7Fu));
}

TEST_F(SceneTest, SnoopFadeTurnsAroundWhereItIs) {
  TObjectHandle chest = Placed("Chest", {50, 50}, 1);
  TObjectHandle glint = runtime.project.Animation(chest, ObjectAnimations, "Glint", runtime.project.Frames({"g"}));
  chest.AddLink(ObjectSnoopAnimation, glint, false);
  Show(runtime.project.scene);
  // FindObject returns the scene's generic entry; the chest's entry is the object type that has a
  // snoop animation.
  auto* object = static_cast<TGObject*>(scene.FindObject(chest));

  scene.ShowSnoopAnimations(true, 1000);
  EXPECT_EQ(scene.GetSnoopState(), kSnoopFadingIn);
  EXPECT_NE(object->GetSnoopAnimation(), nullptr);
  runtime.clock.Advance(250);
  scene.UpdateSnoopFade();
  // After 250 ms of a 1000 ms fade-in, the alpha is 0.25.
  EXPECT_FLOAT_EQ(scene.GetSnoopAlpha(), 0.25f);
  // Turning around mid-fade starts fading out from the current alpha rather than from 1.
  scene.ShowSnoopAnimations(false, 1000);
  EXPECT_EQ(scene.GetSnoopState(), kSnoopFadingOut);
  runtime.clock.Advance(125);
  scene.UpdateSnoopFade();
  EXPECT_FLOAT_EQ(scene.GetSnoopAlpha(), 0.125f);  // from 0.25 to 0 over 250 ms
  runtime.clock.Advance(125);
  scene.UpdateSnoopFade();
  EXPECT_FLOAT_EQ(scene.GetSnoopAlpha(), 0.0f);
  EXPECT_NE(object->GetSnoopAnimation(), nullptr);  // gone one frame later
  scene.UpdateSnoopFade();
  // One update after the alpha reaches 0, the state becomes idle and the snoop animation is
  // dropped.
  EXPECT_EQ(scene.GetSnoopState(), kSnoopIdle);
  EXPECT_EQ(object->GetSnoopAnimation(), nullptr);

  scene.ShowSnoopAnimations(true, 1000);
  runtime.clock.Advance(1000);
  scene.UpdateSnoopFade();
  // As with the fade-out, the state moves on one update after the alpha reaches its end.
  scene.UpdateSnoopFade();
  EXPECT_EQ(scene.GetSnoopState(), kSnoopShown);
  scene.ShowSnoopAnimations(true, 1000);  // already shown: nothing
  EXPECT_EQ(scene.GetSnoopState(), kSnoopShown);
}

TEST_F(SceneTest, SavegameListShowsItsLastPageAndScrolls) {
  std::vector<std::string> log;
  // The scene makes its slots through this factory; only the slot number is used.
  runtime.control.makeSavegameSlot = [&](int number, int, int) { return std::make_unique<TTestSlot>(number, log); };
  // There are eleven savegames, numbered 0 to 10.
  for (int i = 0; i < 11; ++i) runtime.control.savegameNumbers.push_back(i);
  TObjectHandle menu = runtime.project.Scene("Load");
  menu.SetBool(SceneIsMenu, true, 2);
  // Four areas 100 apart in x, each 64 by 48, make one page of four slots.
  menu.SetVRect(SceneSavegameAreas, {{0, 0, 64, 48}, {100, 0, 64, 48}, {200, 0, 64, 48}, {300, 0, 64, 48}}, 2);
  menu.SetInt(SceneSavegameScrollStep, 4, 2);
  Show(menu);
  // Pages start at multiples of the scroll step (0, 4, 8), and the last page holds 8, 9 and 10,
  // with its fourth area empty.
  EXPECT_EQ(scene.GetFirstVisibleSavegame(), 8);  // 11 - 4 = 7 > 4, then 3
  log.clear();
  std::vector<bool> active;
  for (const auto& slot : scene.GetSavegameSlots()) active.push_back(slot->IsActive());
  // Only the three slots of the shown page are active.
  EXPECT_THAT(active, ElementsAre(false, false, false, false, false, false, false, false, true, true, true));
  // Painting draws every visible slot's body first and then every title, each at the area it was
  // given: slot 8 in the first area, slot 10 in the third.
  scene.Paint();
  EXPECT_THAT(log, ElementsAre("slot 8 at 0,0", "slot 9 at 100,0", "slot 10 at 200,0", "title 8 at 0,0",
                               "title 9 at 100,0", "title 10 at 200,0"));

  // The fourth area of the last page is past the list: a new slot there.
  scene.SelectSavegameAt({310, 10});
  // The fourth area of a page starting at 8 stands for index 11, one past the last savegame.
  EXPECT_EQ(scene.GetSelectedSavegameIndex(), 11);
  EXPECT_EQ(scene.FindSavegameAt({310, 10}), nullptr);
  // Without permission to create, the empty index gives no slot; with it, a slot numbered 11 is
  // made.
  EXPECT_EQ(scene.GetSelectedSavegame(false), nullptr);
  ASSERT_NE(scene.GetSelectedSavegame(true), nullptr);
  EXPECT_EQ(scene.GetSelectedSavegame(true)->GetSlot(), 11);
  scene.SelectSavegameAt({500, 10});  // no area: the selection stays
  EXPECT_EQ(scene.GetSelectedSavegameIndex(), 11);
  // An x of 110 falls in the second area, which is index 9 on this page.
  scene.SelectSavegameAt({110, 10});
  EXPECT_EQ(scene.GetSelectedSavegame(false)->GetSlot(), 9);
  scene.RemoveSelectedSavegame();
  EXPECT_EQ(scene.GetSavegameSlots().size(), 11u);

  // Scrolling up moves back one step, from 8 to 4.
  scene.ScrollSavegameList(true);
  EXPECT_EQ(scene.GetFirstVisibleSavegame(), 4);
  scene.ScrollSavegameList(true);
  scene.ScrollSavegameList(true);
  // From 4, one step reaches 0, and a further step stays at 0.
  EXPECT_EQ(scene.GetFirstVisibleSavegame(), 0);
}

TEST_F(SceneTest, SavegamePagePastTheListAndBack) {
  std::vector<std::string> log;
  runtime.control.makeSavegameSlot = [&](int number, int, int) { return std::make_unique<TTestSlot>(number, log); };
  runtime.control.savegameNumbers = {0, 1, 2, 3, 4, 5, 6, 7};
  TObjectHandle menu = runtime.project.Scene("Save");
  menu.SetBool(SceneIsMenu, true, 2);
  menu.SetVRect(SceneSavegameAreas, {{0, 0, 64, 48}, {100, 0, 64, 48}, {200, 0, 64, 48}, {300, 0, 64, 48}}, 2);
  menu.SetInt(SceneSavegameScrollStep, 4, 2);
  Show(menu);
  // With eight savegames and a step of 4, the last page that holds any savegame starts at 4 and
  // fills all four areas.
  EXPECT_EQ(scene.GetFirstVisibleSavegame(), 4);
  scene.ScrollSavegameList(false);
  EXPECT_EQ(scene.GetFirstVisibleSavegame(), 8);  // a page with no slots
  // The first area of the empty page stands for index 8; creating there gives a new slot numbered
  // 8.
  scene.SelectSavegameAt({10, 10});
  ASSERT_NE(scene.GetSelectedSavegame(true), nullptr);
  EXPECT_EQ(scene.GetSelectedSavegame(true)->GetSlot(), 8);
  scene.ScrollSavegameList(false);
  EXPECT_EQ(scene.GetFirstVisibleSavegame(), 8);  // 12 is past the list
}

TEST_F(SceneTest, ActionAreasByScene) {
  TObjectHandle room = runtime.project.scene;
  TObjectHandle hall = runtime.project.Scene("Hall");
  TObjectHandle hero = runtime.project.Character("Hero", room);
  TObjectHandle maid = runtime.project.Character("Maid", hall);
  // Action areas are created as child objects of a scene in its SceneActionAreas field.
  TObjectHandle door = runtime.project.game.CreateObject(eActionAreas, room, SceneActionAreas);
  door.SetVPoint(ActionAreaPolygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2);
  TObjectHandle forHero = runtime.project.game.CreateObject(eAreaActions, door, ActionAreaActions);
  // Linking a character to the area action limits the area to that character.
  forHero.AddLink(AreaActionCharacter, hero, false);
  TObjectHandle trap = runtime.project.game.CreateObject(eActionAreas, hall, SceneActionAreas);
  trap.SetVPoint(ActionAreaPolygon, {{0, 0}, {5, 0}, {5, 5}}, 2);
  TObjectHandle always = runtime.project.game.CreateObject(eAreaActions, trap, ActionAreaActions);
  // This area action has no character link and is set to execute always.
  always.SetBool(AreaActionExecuteAlways, true, 2);

  // Building reads the action areas of the game's scenes; the lookup then returns a scene's list,
  // or null for a scene that has none.
  BuildSceneActionAreas(runtime.project.game);
  const TSceneActionAreas* roomAreas = FindSceneActionAreas(room);
  ASSERT_NE(roomAreas, nullptr);
  ASSERT_EQ(roomAreas->size(), 1u);
  const TSceneActionArea& area = *roomAreas->front();
  EXPECT_TRUE(area.Contains({5, 5}));
  EXPECT_FALSE(area.Contains({15, 5}));
  EXPECT_TRUE(area.AppliesToCharacter(hero));
  EXPECT_FALSE(area.AppliesToCharacter(maid));
  const TSceneActionArea& hallArea = *FindSceneActionAreas(hall)->front();
  EXPECT_TRUE(hallArea.ExecutesAlways());
  EXPECT_TRUE(hallArea.AppliesToCharacter(maid));  // any character, also outside the shown scene
  // Deleting drops every built list, so even the room's lookup returns null.
  DeleteSceneActionAreas();
  EXPECT_EQ(FindSceneActionAreas(room), nullptr);
}

// The scene's effect stays on the screen; an object's moves with the scroll.
TEST_F(SceneTest, ParticleEffectsOfTheSceneAndItsObjects) {
  // Each call makes a new particle container listed under the game object.
  auto container = [this] {
    return runtime.project.game.CreateObject(eParticleContainers, Game(), GameParticleContainerLinks);
  };
  TObjectHandle room = runtime.project.scene;
  // A background twice the game's width leaves room to scroll by 300.
  SetBackground(room, 1280, 480);
  room.AddLink(SceneParticleSystem, container(), false);
  TObjectHandle fountain = Placed("Fountain", {700, 300}, 1);
  fountain.AddLink(ObjectParticleSystem, container(), false);
  Show(room);
  scene.SetScrollX(300);
  // Recorded draws are cleared, so only this paint's effects are read.
  runtime.graphics.Clear();
  scene.Paint();
  std::vector<std::string> effects;
  for (const auto& draw : runtime.graphics.draws)
    if (draw.kind == TRecordingGraphics::eParticles) effects.push_back(draw.text);
  // The scene's effect is recorded at the scroll offset of 300, and the fountain's effect at the
  // origin.
  EXPECT_THAT(effects, ElementsAre("particles at (300,0)", "particles at (0,0)"));
}

TEST_F(SceneTest, ShownSceneFollowsItsFields) {
  TObjectHandle room = runtime.project.scene;
  room.SetPath(SceneBackgroundMusic, "music/day.ogg", 2);
  room.SetInt(SceneMusicVolume, 70, 2);
  Show(room);
  // The sound log is cleared after Show, so only the reaction to the field change is checked.
  runtime.sound.Clear();
  // Changing the music of the shown scene fades the old track out and starts the new one at the
  // scene's volume of 70.
  room.SetPath(SceneBackgroundMusic, "music/night.ogg", 0);
  EXPECT_THAT(runtime.sound.calls,
              ElementsAre("end fade", "fade out music/day.ogg",
                          "play music/night.ogg vol 70 bal 0 loop 1 reuse 0 fade 1 kind 0 offset 0", "fade 4 3000 mark 0"));
  runtime.sound.Clear();
  // A new balance changes the playing track's properties without restarting it.
  room.SetInt(SceneMusicBalance, -20, 0);
  EXPECT_THAT(runtime.sound.calls, ElementsAre("properties music/night.ogg vol 70 bal -20 kind 0 loop 1 seek 0"));

  room.SetInt(SceneBrightness, 150, 0);
  // A brightness above 100 is stored as 100, so the scene's factor is 1.0.
  EXPECT_EQ(room.GetInt(SceneBrightness), 100);
  EXPECT_FLOAT_EQ(scene.GetBrightness(), 1.0f);
  room.SetInt(SceneBrightness, 30, 0);
  // The factor is the percentage divided by 100: 30 gives 0.3.
  EXPECT_FLOAT_EQ(scene.GetBrightness(), 0.3f);
  room.SetBool(SceneScrollOnEdges, true, 0);
  EXPECT_TRUE(scene.IsEdgeScrollEnabled());

  // Another scene shown: the old one is no longer watched.
  TObjectHandle hall = runtime.project.Scene("Hall");
  Show(hall);
  room.SetInt(SceneBrightness, 80, 0);
  // The value 1.0 is the hall's brightness; the room's new 80 no longer reaches the scene.
  EXPECT_FLOAT_EQ(scene.GetBrightness(), 1.0f);
}
