// Scene objects and items: parallax in hit tests and snoop animations,
// activation by conditions (with a cyclic condition logged), scroll factors
// corrected, visibility fades kept in the project, drawing under the scene
// brightness, and items drawn centred on their place.
#include "ksplayer/scenes/objectEvth.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graphicslib/picture.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/interfaces/itemGame.h"
#include "sceneFixture.h"
#include "testsupport/log_capture.h"

using namespace xmlname;
using ::testing::ElementsAre;

namespace {

// Each test builds its own objects in the fixture's project scene and wraps them in runtime
// classes such as THObject or TGItem, which read the handles' properties when constructed and
// while the test changes them.
class SceneObjectTest : public ::testing::Test, protected TSceneFixture {
 protected:
  // A 20 x 20 object at (100, 50) with its polygon around it.
  TObjectHandle Square(const std::string& name) {
    TObjectHandle object = runtime.project.Object(runtime.project.scene, name, {100, 50});
    // The polygon runs from 90 to 110 in x and from 40 to 60 in y, so it surrounds the place (100,
    // 50), which the hit tests use as the point that must hit.
    object.SetVPoint(ObjectPolygon, {{90, 40}, {110, 40}, {110, 60}, {90, 60}}, 2);
    return object;
  }
  // A plain condition (ConditionIsVariable set) carries its own value; a non-plain one is combined
  // from the conditions linked as Condition1 and Condition2, as the tests below link them.
  TObjectHandle Condition(const std::string& name, bool plain, bool value = false) {
    TObjectHandle condition = runtime.project.game.CreateObject(eConditions, TObjectHandle(), -1);
    condition.SetName(TUtf8String(name));
    condition.SetBool(ConditionIsVariable, plain, 2);
    condition.SetBool(ConditionValue, value, 2);
    return condition;
  }
  TObjectHandle Sprite(const std::string& name, int width, int height) {
    TObjectHandle sprite = runtime.project.game.CreateObject(eSprites, TObjectHandle(), -1);
    // The picture's width and height become the sprite's size, which decides the drawn rectangle
    // in the item test.
    sprite.SetSprite(SpriteSprite, TSprite(std::filesystem::path(runtime.project.Picture(name, width, height))), 2);
    return sprite;
  }
  TObjectHandle Game() { return runtime.project.gameObject; }
};

}  // namespace

TEST_F(SceneObjectTest, ParallaxShiftsHitTestAndSnoopAnimation) {
  TObjectHandle far = Square("Far");
  // A factor of 50 against the neutral 100 gives the delta of -50 checked below; the Y factor
  // keeps its default and contributes 0.
  far.SetInt(ObjectScrollFactorX, 50, 2);
  TObjectHandle peek = runtime.project.Animation(far, ObjectAnimations, "Peek", runtime.project.Frames({"p1"}));
  far.AddLink(ObjectSnoopAnimation, peek, false);
  far.SetPoint(ObjectSnoopAnimationPos, {10, 20}, 2);
  THObject object(far);
  EXPECT_TRUE(object.HasScrollFactor());
  EXPECT_EQ(object.GetScrollFactorDelta(), (TPoint{-50, 0}));
  UseRules rules;
  EXPECT_TRUE(object.HitTest({100, 50}, rules));
  scene.TPaintControl::SetScrollPosition({300, 0});
  // Seen at view x 250 (300 x -50 / 100 = -150 shifts it back to 100).
  EXPECT_TRUE(object.HitTest({250, 50}, rules));
  // Once the view has scrolled, the object's own place no longer lies under its shifted polygon.
  EXPECT_FALSE(object.HitTest({100, 50}, rules));
  // With objects not usable, even a point inside the shifted polygon is not hit.
  rules.objectsUsable = false;
  EXPECT_FALSE(object.HitTest({250, 50}, rules));

  object.ShowSnoopAnimation(true);
  ASSERT_NE(object.GetSnoopAnimation(), nullptr);
  // The snoop animation's position is only checked after the running animations were updated and
  // the object was drawn.
  TGAnimation::UpdateRunningAnimations();
  object.Draw();
  EXPECT_EQ(object.GetSnoopAnimation()->GetActiveObject().GetPoint(AnimationCurrentPosition), (TPoint{160, 20}));
  // Hiding the snoop animation drops the object's pointer to it and also stops it running.
  object.ShowSnoopAnimation(false);
  EXPECT_EQ(object.GetSnoopAnimation(), nullptr);
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(peek));
}

TEST_F(SceneObjectTest, NegativeScrollFactorIsCorrected) {
  TObjectHandle layer = Square("Layer");
  // The -20 is stored before THObject exists; constructing the object corrects it to 0, so the
  // delta is 0 - 100 = -100.
  layer.SetInt(ObjectScrollFactorY, -20, 2);
  THObject object(layer);
  EXPECT_EQ(layer.GetInt(ObjectScrollFactorY), 0);
  EXPECT_EQ(object.GetScrollFactorDelta(), (TPoint{0, -100}));
  // Setting a negative factor later is corrected too, which shows the object keeps watching the
  // property after construction.
  layer.SetInt(ObjectScrollFactorX, -1, 0);
  EXPECT_EQ(layer.GetInt(ObjectScrollFactorX), 0);
  layer.SetInt(ObjectScrollFactorX, 100, 0);
  layer.SetInt(ObjectScrollFactorY, 100, 0);
  // With both factors at 100 both deltas are 0, so the object reports having no scroll factor.
  EXPECT_FALSE(object.HasScrollFactor());
}

TEST_F(SceneObjectTest, ConditionsSwitchTheObject) {
  TObjectHandle lever = Condition("Lever", true, false);
  TObjectHandle power = Condition("Power", true, true);
  TObjectHandle both = Condition("Both", false);
  both.AddLink(ConditionCondition1, lever, false);
  both.AddLink(ConditionCondition2, power, false);
  // Operator 0 combines the two links with "and", so Both starts false because Lever is false.
  both.SetInt(ConditionOperator, 0, 2);  // and
  TObjectHandle lamp = Square("Lamp");
  lamp.AddLink(ObjectCondition, both, false);
  THObject object(lamp);
  EXPECT_FALSE(object.IsActive());
  // Only the plain leaf conditions are registered, not the combining condition Both itself.
  EXPECT_THAT(object.GetRegisteredConditions(), ElementsAre(lever, power));
  lever.SetBool(ConditionValue, true, 0);
  EXPECT_TRUE(object.IsActive());
  // A change that switches the object's activity asks the control for a refresh of the mouse move.
  EXPECT_THAT(runtime.control.calls, ElementsAre("refresh mouse move"));
  lamp.SetBool(ObjectConditionNegate, true, 2);
  // Lever true and Power false make "and" false; the negate flag turns that into active.
  power.SetBool(ConditionValue, false, 0);
  EXPECT_TRUE(object.IsActive());  // not (lever and power)
  // Clearing the condition link also unregisters every leaf condition the object had watched.
  lamp.ClearLink(ObjectCondition, true);
  EXPECT_TRUE(object.GetRegisteredConditions().empty());
}

TEST_F(SceneObjectTest, CyclicConditionIsLoggedAndCut) {
  TObjectHandle plain = Condition("Plain", true, true);
  TObjectHandle loop = Condition("Loop", false);
  TObjectHandle inner = Condition("Inner", false);
  loop.AddLink(ConditionCondition1, inner, false);
  // Loop links Inner and Inner links Loop back, so walking the conditions would never end without
  // the cycle check.
  inner.AddLink(ConditionCondition1, loop, false);
  inner.AddLink(ConditionCondition2, plain, false);
  TObjectHandle ghost = Square("Ghost");
  ghost.AddLink(ObjectCondition, loop, false);
  TLogCapture log;
  THObject object(ghost);
  // The ids are those of the condition objects, and the warning names each condition with its id
  // along the path of the cycle.
  const std::string id = [](const TObjectHandle& c) { return std::to_string(c.GetObjectId().GetObjectId()); }(loop);
  const std::string innerId = std::to_string(inner.GetObjectId().GetObjectId());
  EXPECT_TRUE(log.HasWarning("Condition 'Loop' (id: " + id + ") has a cyclic reference: 'Loop' (id: " + id +
                             ") - 'Inner' (id: " + innerId + ") - 'Loop' (id: " + id + ")"));
  EXPECT_THAT(object.GetRegisteredConditions(), ElementsAre(plain));  // reached on another path
}

TEST_F(SceneObjectTest, VisibilityFadesAndIsKept) {
  TObjectHandle ghost = Square("Ghost");
  // A visibility of 150 is clamped to 100, so the alpha starts at 1.0.
  ghost.SetInt(ObjectVisibility, 150, 2);   // clamped
  ghost.SetInt(ObjectDestVisibility, 0, 2);
  ghost.SetInt(ObjectTimeToDestVisibility, 1000, 2);
  THObject object(ghost);
  EXPECT_FLOAT_EQ(object.GetAlpha(), 1.0f);
  runtime.clock.Advance(250);
  object.Draw();
  // A quarter of the 1000 ms fade from 100 to 0 gives 100 - 100 × 250 / 1000 = 75.
  EXPECT_EQ(ghost.GetInt(ObjectVisibility), 75);
  ghost.SetInt(ObjectVisibility, 40, 0);  // applied at once
  EXPECT_FLOAT_EQ(object.GetAlpha(), 0.4f);
  ghost.SetInt(ObjectTimeToDestVisibility, 500, 2);
  ghost.SetInt(ObjectDestVisibility, 100, 0);
  runtime.clock.Advance(250);
  object.Draw();
  // The new fade runs from 40 to 100 over 500 ms; after 250 ms that gives 40 + 60 × 250 / 500 =
  // 70, an alpha of 0.7.
  EXPECT_FLOAT_EQ(object.GetAlpha(), 0.7f);
}

TEST_F(SceneObjectTest, DrawsUnderTheSceneBrightness) {
  TObjectHandle crate = Square("Crate");
  crate.AddLink(ObjectSprite, Sprite("crate", 8, 8), false);
  runtime.project.scene.SetInt(SceneBrightness, 50, 2);
  Show(runtime.project.scene);
  runtime.graphics.Clear();
  scene.Paint();
  ASSERT_EQ(runtime.graphics.Sprites().size(), 1u);
  // Half brightness leaves the alpha byte at 0xFF and sets each colour channel to 0x7F.
  EXPECT_EQ(runtime.graphics.Sprites()[0].tint, static_cast<int>(0xFF7F7F7Fu));
  runtime.project.scene.SetInt(SceneBrightness, 100, 0);
  runtime.graphics.Clear();
  scene.Paint();
  // At full brightness the tint is all bits set, which is -1 as an int.
  EXPECT_EQ(runtime.graphics.Sprites()[0].tint, -1);
}

TEST_F(SceneObjectTest, ObjectWithoutPolygonIsNeverHit) {
  // The object gets a sprite but no polygon, so there is nothing to test the point against.
  TObjectHandle flat = runtime.project.Object(runtime.project.scene, "Flat", {100, 50});
  flat.AddLink(ObjectSprite, Sprite("flat", 40, 40), false);
  THObject object(flat);
  UseRules rules;
  EXPECT_FALSE(object.HitTest({100, 50}, rules));
}

TEST_F(SceneObjectTest, ItemsDrawCentredOnTheirPlace) {
  TObjectHandle key = runtime.project.Item("Key");
  key.AddLink(ObjectSprite, Sprite("key", 20, 10), false);
  // Built with true the item reports being in the interface; the coin below is built with false.
  TGItem item(key, true);
  EXPECT_TRUE(item.IsActive());
  EXPECT_TRUE(item.IsInInterface());
  item.SetDrawPosition({50, 50});
  item.Draw();
  ASSERT_EQ(runtime.graphics.Sprites().size(), 1u);
  // The 20 x 10 sprite is centred on (50, 50): 50 - 20 / 2 = 40 and 50 - 10 / 2 = 45.
  EXPECT_EQ(runtime.graphics.Sprites()[0].dest, (TRectF{40, 45, 20, 10}));
  EXPECT_EQ(item.GetCenteredPosition(), (TPoint{60, 50}));

  // Without a sprite the item plays its animation, endlessly.
  TObjectHandle coin = runtime.project.Item("Coin");
  TObjectHandle spin = runtime.project.Animation(coin, ObjectAnimations, "Spin", runtime.project.Frames({"c1", "c2"}),
                                                 100, 3);
  coin.AddLink(ObjectAnimation, spin, false);
  TGItem cursorItem(coin, false);
  ASSERT_NE(cursorItem.GetMainAnimation(), nullptr);
  // Whatever loop count the animation was created with, taking it as the item's main animation
  // leaves AnimationNumberOfLoops at 0.
  EXPECT_EQ(spin.GetInt(AnimationNumberOfLoops), 0);
}
