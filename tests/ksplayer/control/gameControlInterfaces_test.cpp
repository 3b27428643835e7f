// The running game's interfaces and savegames through the real game
// control: the current character's interface docked at the bottom, given
// the character's items when they change, hit before the scene and painted;
// the scene view shrunk by the bar unless the game hides it; the bar's leave
// action; the active command taken from the current character's bar; and a
// bookmark saved, found and deleted.
#include <gtest/gtest.h>

#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/interfaces/interfaceGame.h"
#include "ksplayer/interfaces/itemGame.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/scenes/interactionState.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "testGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/savegame_check.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

TSprite PictureAt(TTestProject& project, const std::string& name, TPoint position, int width, int height) {
  TSprite sprite(std::filesystem::path(project.Picture(name, width, height, 0x406080)));
  sprite.SetPosition(position, -1);
  return sprite;
}

class GameControlInterfaces : public ::testing::Test {
 protected:
  GameControlInterfaces() {
    InitSavegameDirectory(scratch.Path() / "Savegames");
    TTestProject& project = game.project;
    bar = project.Interface("Bar");
    bar.SetSprite(InterfaceSprite, PictureAt(project, "bar", {0, 0}, 640, 60), kWriteOnChange);
    bar.SetInt(InterfaceDisplacement, 1, kWriteOnChange);  // the bottom edge
    bar.SetBool(InterfaceVisible, true, kWriteOnChange);
    TObjectHandle slot = project.Button(bar, "Slot", 0);
    slot.SetVPoint(ButtonPolygon, {{10, 5}, {60, 5}, {60, 55}, {10, 55}}, kWriteOnChange);
    key = project.Item("Key");
    TObjectHandle look = project.game.CreateObject(eSprites, key, ObjectSprite);
    look.SetSprite(SpriteSprite, PictureAt(project, "key", {0, 0}, 20, 10), kWriteOnChange);
    game.hero.AddLink(CharacterInterfaces, bar, false);
    // A click on the scene's "Gift" gives the hero the key.
    TObjectHandle gift = project.Object(project.scene, "Gift", {300, 200});
    gift.SetVPoint(ObjectPolygon, {{280, 180}, {320, 180}, {320, 220}, {280, 220}}, kWriteOnChange);
    giving = build.Action("Give", {{eCmdAddRemoveItem, key, {}, 0, 1}});
  }
  ~GameControlInterfaces() override {
    TGAction::DeleteAllRunningActions();
    InitSavegameDirectory(std::filesystem::path());
  }
  TGInterface* Shown() {
    const std::vector<TGInterface*> shown = run.control->GetActiveInterfaces();
    return shown.size() == 1 ? shown[0] : nullptr;
  }

  TScratchDir scratch;
  TTestGame game;
  TActionBuilder build{game.project};
  TObjectHandle bar, key, giving;
  TGameControlRun run;
};

TEST_F(GameControlInterfaces, TheHerosBarShowsTheItemsItGetsAndIsHitBeforeTheScene) {
  ASSERT_TRUE(run.Start(game.Write()));
  run.Frame(10);
  TGInterface* shown = Shown();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetOffset(), (TPoint{0, 420}));  // 480 - 60
  EXPECT_EQ(shown->ItemOnSlot(0), nullptr);

  TObjectHandle loadedGiving;
  ASSERT_TRUE(run.control->GetGameData()->GetObject(giving.GetObjectId(), &loadedGiving, false));
  TGAction::AddRunningAction(loadedGiving);
  run.Frame(10);  // the action gives the key
  run.Frame(10);  // the bar takes it
  ASSERT_NE(shown->ItemOnSlot(0), nullptr);
  EXPECT_EQ(shown->ItemOnSlot(0)->GetHandle().GetName(), TUtf8String("Key"));

  run.control->OnMouseMove({35, 450});
  EXPECT_EQ(run.control->GetInteraction()->GetCurrentObject().GetName(), TUtf8String("Key"));
  run.control->OnMouseMove({300, 200});
  EXPECT_EQ(run.control->GetInteraction()->GetCurrentObject().GetName(), TUtf8String("Gift"));
  run.control->OnMouseMove({300, 450});  // on the bar, off its buttons: nothing, not the scene
  EXPECT_TRUE(run.control->GetInteraction()->HasNoCurrentObject());

  run.graphics.Clear();
  run.control->PaintInterfaces();
  const auto sprites = run.graphics.Sprites();
  ASSERT_EQ(sprites.size(), 2u);  // the bar and the key (the slot has no picture)
  // The key centred on its slot (10..60 x 5..55 on the bar at y 420).
  EXPECT_EQ(sprites[1].dest.x, 25);
  EXPECT_EQ(sprites[1].dest.y, 420 + 25);
}

TEST_F(GameControlInterfaces, TheBarTakesItsRoomFromTheSceneUnlessTheGameHidesIt) {
  bar.AddLink(InterfaceLeaveAction, build.Action("Leave", {}), false);
  // The gift reaches down under the bar: a hidden bar lets it answer.
  TObjectList objects;
  game.project.scene.GetLinks(SceneObjects, 0, objects);
  for (TObjectHandle& object : objects)
    if (object.GetName() == TUtf8String("Gift"))
      object.SetVPoint(ObjectPolygon, {{0, 180}, {640, 180}, {640, 479}, {0, 479}}, kWriteOnChange);
  ASSERT_TRUE(run.Start(game.Write()));
  run.Frame(10);
  THGameControl& control = *run.control;
  TGInterface* shown = Shown();
  ASSERT_NE(shown, nullptr);
  TObjectHandle gameObject = run.GameObject();
  EXPECT_EQ(control.GetScene()->GetViewSize(), (TSize{640, 420}));
  EXPECT_EQ(shown->GetHandle().GetPoint(InterfacePosition), (TPoint{0, 420}));
  struct TCase {
    const char* what;
    bool hidden;
    TSize sceneView;
    size_t painted;
    const char* underBar;  // what the mouse finds on the bar, off its slot
  };
  const std::vector<TCase> cases = {
      {"hidden by the game", true, {640, 480}, 0, "Gift"},
      {"shown again", false, {640, 420}, 1, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    gameObject.SetBool(GameHideInterfaces, c.hidden, kWriteNotify);
    EXPECT_EQ(control.GetScene()->GetViewSize(), c.sceneView);
    run.graphics.Clear();
    control.PaintInterfaces();
    EXPECT_EQ(run.graphics.Sprites().size(), c.painted);
    control.OnMouseMove({300, 450});
    EXPECT_EQ(std::string(control.GetInteraction()->GetCurrentObject().GetName().CStr()), c.underBar);
  }

  // Leaving the bar starts its leave action once.
  auto leaveRuns = [] {
    size_t count = 0;
    for (const auto& running : TGAction::GetRunningActions())
      if (running->GetHandle().GetName() == TUtf8String("Leave")) ++count;
    return count;
  };
  control.OnMouseMove({300, 200});
  EXPECT_EQ(leaveRuns(), 1u);
  control.OnMouseMove({310, 200});
  EXPECT_EQ(leaveRuns(), 1u);
}

TEST_F(GameControlInterfaces, TheCharactersFirstInterfaceIsOnTopAndHitFirst) {
  // A panel after the bar in the hero's list, over the bar's left end, with
  // a knob where the bar has nothing.
  TTestProject& project = game.project;
  TObjectHandle panel = project.Interface("Panel");
  panel.SetSprite(InterfaceSprite, PictureAt(project, "panel", {0, 0}, 100, 60), kWriteOnChange);
  panel.SetInt(InterfaceDisplacement, 4, kWriteOnChange);  // at its offset
  panel.SetPoint(InterfaceOffset, {0, 420}, kWriteOnChange);
  panel.SetBool(InterfaceVisible, true, kWriteOnChange);
  TObjectHandle knob = project.Button(panel, "Knob");
  knob.SetVPoint(ButtonPolygon, {{60, 0}, {100, 0}, {100, 60}, {60, 60}}, kWriteOnChange);
  game.hero.AddLink(CharacterInterfaces, panel, false);
  ASSERT_TRUE(run.Start(game.Write()));
  run.Frame(10);
  THGameControl& control = *run.control;
  ASSERT_EQ(control.GetActiveInterfaces().size(), 2u);

  control.OnMouseMove({80, 450});
  EXPECT_TRUE(control.GetInteraction()->HasNoCurrentObject()) << "the bar, on top, has nothing there";
  run.graphics.Clear();
  control.PaintInterfaces();
  const auto sprites = run.graphics.Sprites();
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].dest.width, 100) << "the panel first";
  EXPECT_EQ(sprites[1].dest.width, 640) << "the bar over it";
}

TEST_F(GameControlInterfaces, TheActiveCommandComesFromTheCurrentCharactersBar) {
  TTestProject& project = game.project;
  TObjectHandle look = project.Button(bar, "Look");
  bar.AddLink(InterfaceStandardCommand, look, false);
  // The gardener's own bar, whose command he had chosen before.
  TObjectHandle gardener = project.Character("Gardener", project.scene);
  gardener.AddLink(CharacterStartObject, game.start, false);
  TObjectHandle tools = project.Interface("Tools");
  TObjectHandle dig = project.Button(tools, "Dig");
  tools.AddLink(InterfaceStandardCommand, dig, false);
  gardener.AddLink(CharacterInterfaces, tools, false);
  ASSERT_TRUE(run.Start(game.Write()));
  THGameControl& control = *run.control;
  TObjectHandle gameObject = run.GameObject();
  auto activeName = [&] { return std::string(gameObject.GetLink(GameActiveCommand).GetName().CStr()); };
  EXPECT_EQ(activeName(), "Look");
  EXPECT_EQ(std::string(control.GetCurrentCharacter()->GetHandle().GetLink(CharacterActiveCommand).GetName().CStr()),
            "Look");

  TObjectHandle loadedGardener;
  ASSERT_TRUE(control.GetGameData()->GetObject(gardener.GetObjectId(), &loadedGardener, false));
  gameObject.AddLink(GameCurrentCharacter, loadedGardener, true);
  EXPECT_EQ(activeName(), "Dig");
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->GetHandle().GetName(), TUtf8String("Tools"));
  // The interfaces' objects are found for the texts, after the scene and the
  // characters.
  EXPECT_NE(control.FindCharacterAnywhere(gameObject.GetLink(GameActiveCommand)), nullptr);
  TObjectHandle loadedLook;
  ASSERT_TRUE(control.GetGameData()->GetObject(look.GetObjectId(), &loadedLook, false));
  EXPECT_EQ(control.FindCharacterAnywhere(loadedLook), nullptr) << "the hero's bar is not shown";
}

TEST_F(GameControlInterfaces, ABookmarkIsSavedFoundAndDeleted) {
  const std::filesystem::path gameFile = game.Write();
  ASSERT_TRUE(run.Start(gameFile));
  run.Frame(10);
  const std::vector<std::pair<int, bool>> slots = {{2, true}, {-1, false}, {-2, false}};
  for (const auto& [slot, saves] : slots) EXPECT_EQ(run.control->SaveSavegameSlot(slot), saves) << slot;
  EXPECT_TRUE(std::filesystem::exists(MakeSavegameFilePath(true, 2)));
  EXPECT_TRUE(EverySavegameLoadsInto(static_cast<TKestrovaneGame&>(*run.control->GetGameData()),
                                     MakeSavegameFilePath(true, 2).parent_path(), GameFileLoader(gameFile)));
  EXPECT_TRUE(run.control->SavegameExists(2));
  EXPECT_FALSE(run.control->SavegameExists(3));
  EXPECT_FALSE(run.control->SavegameExists(-3));  // bookmarks are no menu savegames
  EXPECT_TRUE(run.control->DeleteSavegame(2));
  EXPECT_FALSE(run.control->SavegameExists(2));
}

// The bar shows again what the hero carried when the game was saved, not
// what he carries when the savegame is loaded.
TEST_F(GameControlInterfaces, TheBarShowsTheSavedItemsAfterALoad) {
  ASSERT_TRUE(run.Start(game.Write()));
  TObjectHandle loadedGiving, hero;
  ASSERT_TRUE(run.control->GetGameData()->GetObject(giving.GetObjectId(), &loadedGiving, false));
  ASSERT_TRUE(run.control->GetGameData()->GetObject(game.hero.GetObjectId(), &hero, false));
  TGAction::AddRunningAction(loadedGiving);
  run.Frame(10);
  run.Frame(10);
  ASSERT_NE(Shown()->ItemOnSlot(0), nullptr);
  ASSERT_TRUE(run.control->SaveSavegameSlot(4));
  hero.SetLinks(CharacterItems, {}, true);
  run.Frame(10);
  ASSERT_EQ(Shown()->ItemOnSlot(0), nullptr);

  ASSERT_TRUE(run.control->LoadSavegameSlot(4));
  ASSERT_NE(Shown(), nullptr);
  ASSERT_NE(Shown()->ItemOnSlot(0), nullptr);
  EXPECT_EQ(Shown()->ItemOnSlot(0)->GetHandle().GetName(), TUtf8String("Key"));
}

}  // namespace
