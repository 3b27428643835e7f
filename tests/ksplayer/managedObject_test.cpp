// Drawn objects: polygon hit tests, fades and the visibility they save,
// drawing of the main and attached animations, and the bookkeeping of the
// animations they show.
#include "ksplayer/managedObject.h"

#include <gtest/gtest.h>

#include "graphicslib/picture.h"
#include "ksplayer/animations/animationGame.h"
#include "testsupport/log_capture.h"
#include "testsupport/runtime_fixture.h"
#include "testsupport/test_drawn_object.h"

namespace {

using namespace xmlname;

// Google Test builds a new fixture object for each test, so every test here starts from its own
// TRuntimeFixture and its project, clock and graphics recorder.
class ManagedObjectTest : public ::testing::Test {
 protected:
  // Makes a two-frame animation whose frames are named after it, e.g. "Glow1" and "Glow2"; an
  // empty parent passes -1 in place of ObjectAnimations, as for an animation that no object holds.
  TObjectHandle NewAnimation(const std::string& name, const TObjectHandle& parent, int loops = 0) {
    return runtime.project.Animation(parent, parent.IsEmpty() ? -1 : ObjectAnimations, name,
                                     runtime.project.Frames({name + "1", name + "2"}), 100, loops);
  }
  TRuntimeFixture runtime;
};

// The polygon is an outer 10 by 10 square and, after kPolygonSeparator, an inner square from 4 to
// 6 that acts as a hole.
TEST_F(ManagedObjectTest, PolygonHitTest) {
  TObjectHandle well = runtime.project.Object(runtime.project.scene, "Well");
  TTestDrawnObject object(well);
  object.SetPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, kPolygonSeparator, {4, 4}, {6, 4}, {6, 6}, {4, 6}});
  // The bounding rect reaches one past the largest coordinate on each axis, so the corner at 10
  // gives 11.
  EXPECT_EQ(object.GetBoundingRect(), (TRect{0, 0, 11, 11}));
  UseRules rules;
  EXPECT_TRUE(object.HitTest({2, 5}, rules));
  // The point (5,5) lies in the inner ring, which is why it counts as outside.
  EXPECT_FALSE(object.IsInside({5, 5}));  // the hole
  EXPECT_FALSE(object.IsInside({20, 5}));
  object.SetActive(false);
  EXPECT_FALSE(object.IsInside({2, 5}));  // inactive objects are never inside

  TLogCapture log;
  // A border of only two points is refused with a warning that names the object as "Scene: Well"
  // with its id, and one polygon is held afterwards.
  object.SetPolygon({{0, 0}, {5, 5}});
  EXPECT_TRUE(log.HasWarning("Illegal polygon border for object 'Scene: Well' (id: " +
                             std::to_string(well.GetObjectId().GetObjectId()) + ")"));
  EXPECT_EQ(object.GetPolygons().size(), 1u);
}

// StartFade takes a target percent and a duration in ms, and alpha moves linearly as the clock
// advances between draws.
TEST_F(ManagedObjectTest, FadesAndTheVisibilityTheySave) {
  TTestDrawnObject object;
  object.Draw();
  EXPECT_EQ(object.visibilitySaves, 0);  // nothing fading: nothing saved
  // A target above 100 ends at full alpha, the same as 100, and a zero-length fade to the alpha
  // already held saves nothing.
  object.StartFade(150, 0);
  EXPECT_FLOAT_EQ(object.GetAlpha(), 1.0f);
  EXPECT_EQ(object.visibilitySaves, 0);  // already there
  // A target below 0 goes to alpha 0, so after 250 of 1000 ms the alpha is 1 - 0.25 = 0.75.
  object.StartFade(-5, 1000);
  runtime.clock.Advance(250);
  object.Draw();
  EXPECT_FLOAT_EQ(object.GetAlpha(), 0.75f);
  EXPECT_EQ(object.visibilitySaves, 1);
  runtime.clock.Advance(1000);
  object.Draw();
  EXPECT_FLOAT_EQ(object.GetAlpha(), 0.0f);
  // Fading back up from 0 to 100 over 1000 ms gives 0.25 after 250 ms.
  object.StartFade(100, 1000);
  runtime.clock.Advance(250);
  object.Draw();
  EXPECT_FLOAT_EQ(object.GetAlpha(), 0.25f);
  object.StartFade(40, 0);
  EXPECT_FLOAT_EQ(object.GetAlpha(), 0.4f);
  // Here a visibility save follows each change of alpha: the draws at 0.75, 0.0 and 0.25 and the
  // instant fade to 0.4, four in all.
  EXPECT_EQ(object.visibilitySaves, 4);
}

// Without an animation the object draws its picture with its tint; once animations are added, the
// main one replaces the picture and the attached ones draw after it.
TEST_F(ManagedObjectTest, DrawsMainAnimationPictureAndAttachedAnimations) {
  TObjectHandle lamp = runtime.project.Object(runtime.project.scene, "Lamp", {100, 100});
  TObjectHandle glow = NewAnimation("Glow", lamp);
  // Only Glow is linked as the lamp's ObjectAnimation, and that makes it the main animation below,
  // while Sparks, not linked, becomes an attached one.
  lamp.AddLink(ObjectAnimation, glow, false);
  TObjectHandle sparks = NewAnimation("Sparks", lamp);
  TTestDrawnObject object(lamp);
  TPictureIO still(TSprite(std::filesystem::path(runtime.project.Picture("still", 4, 4, 0x00FF00))), false);
  object.SetPicture(&still);
  object.SetTint(0x01FF0000);

  object.Draw();
  ASSERT_EQ(runtime.graphics.Sprites().size(), 1u);  // only the picture
  EXPECT_EQ(runtime.graphics.Sprites()[0].tint, 0x01FF0000);

  TGAnimation* main = TGAnimation::StartAnimation(glow, &object, false, 100.0f);
  object.AddAnimation(main);
  TGAnimation* attached = TGAnimation::StartAnimation(sparks, &object, false, 100.0f);
  object.AddAnimation(attached);
  object.AddAnimation(attached);  // stands once
  // A null animation is ignored, and a repeated one is not listed twice.
  object.AddAnimation(nullptr);
  EXPECT_EQ(object.GetMainAnimation(), main);
  EXPECT_EQ(object.GetOtherAnimations(), std::vector<TGAnimation*>{attached});

  // An instant fade to 50 applies to the main animation only; the attached one keeps alpha 1.0 but
  // still takes the object's tint.
  object.StartFade(50, 0);
  runtime.graphics.Clear();
  object.Draw();
  auto sprites = runtime.graphics.Sprites();
  ASSERT_EQ(sprites.size(), 2u);  // the main animation instead of the picture, then the attached one
  EXPECT_EQ(sprites[0].texture, main->GetCurrentPicture()->GetSpriteTexture());
  EXPECT_FLOAT_EQ(sprites[0].alpha, 0.5f);
  EXPECT_EQ(sprites[1].texture, attached->GetCurrentPicture()->GetSpriteTexture());
  EXPECT_FLOAT_EQ(sprites[1].alpha, 1.0f);
  EXPECT_EQ(sprites[1].tint, 0x01FF0000);

  // Inactive: the main animation is hidden, the attached one still draws.
  object.SetActive(false);
  EXPECT_EQ(object.GetMainAnimation(), nullptr);
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(glow));
  runtime.graphics.Clear();
  object.Draw();
  ASSERT_EQ(runtime.graphics.Sprites().size(), 1u);
  EXPECT_FLOAT_EQ(runtime.graphics.Sprites()[0].alpha, 1.0f);

  // Removing the animation erases it from the object.
  TGAnimation::HideAnimation(sparks);
  EXPECT_TRUE(object.GetOtherAnimations().empty());
}

// Linking a second own animation and starting it makes it the main one and stops the animation it
// replaces.
TEST_F(ManagedObjectTest, AnotherOwnAnimationReplacesTheMainOne) {
  TObjectHandle door = runtime.project.Object(runtime.project.scene, "Door");
  TObjectHandle closed = NewAnimation("Closed", door);
  TObjectHandle opening = NewAnimation("Opening", door);
  TTestDrawnObject object(door);
  // Each animation is linked just before it is started and added, so the link names it when
  // AddAnimation looks.
  door.AddLink(ObjectAnimation, closed, false);
  object.AddAnimation(TGAnimation::StartAnimation(closed, &object, false, 100.0f));
  door.AddLink(ObjectAnimation, opening, false);
  TGAnimation* next = TGAnimation::StartAnimation(opening, &object, false, 100.0f);
  object.AddAnimation(next);
  EXPECT_EQ(object.GetMainAnimation(), next);
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(closed));
  // MainAnimationMoves reads AnimationMove of the main animation's data, which is false until it
  // is set here.
  EXPECT_TRUE(object.MainAnimationMoves() == false);
  opening.SetBool(AnimationMove, true, kWriteOnChange);
  EXPECT_TRUE(object.MainAnimationMoves());
}

// Checks that an object stops being an owner of the animations it showed, whether it drops them,
// hides them or is destroyed.
TEST_F(ManagedObjectTest, HidingDroppingAndDeletingLeaveNoDanglingOwner) {
  TObjectHandle box = runtime.project.Object(runtime.project.scene, "Box");
  TObjectHandle main = NewAnimation("Main", box);
  box.AddLink(ObjectAnimation, main, false);
  TObjectHandle side = NewAnimation("Side", box);
  TObjectHandle shared = NewAnimation("Shared", {});
  TTestDrawnObject keeper;
  auto object = std::make_unique<TTestDrawnObject>(box);
  object->AddAnimation(TGAnimation::StartAnimation(main, object.get(), false, 100.0f));
  object->AddAnimation(TGAnimation::StartAnimation(side, object.get(), false, 100.0f));
  // Shared is started with keeper as its owner, and the object is added as a second owner, so
  // dropping must leave keeper alone.
  TGAnimation* both = TGAnimation::StartAnimation(shared, &keeper, false, 100.0f);
  both->AddOwner(object.get());
  object->AddAnimation(both);

  // Dropping hides the main animation and lets the others go on without it.
  object->DropAnimations();
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(main));
  EXPECT_TRUE(TGAnimation::IsAnimationRunning(side));
  EXPECT_EQ(both->GetOwners(), std::vector<TAnimationOwner*>{&keeper});
  object.reset();
  TGAnimation::HideAnimation(side);  // no owner left to call back
  // Both remaining animations are hidden here, so no running animation is left.
  TGAnimation::HideAnimation(both, &keeper);
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 0);

  // An object deleted while it is an owner of an animation it never took is
  // no owner any more.
  auto stranger = std::make_unique<TTestDrawnObject>();
  // The stranger is an owner through StartAnimation only, never through AddAnimation, yet
  // destroying it still takes it off the owners.
  TGAnimation* started = TGAnimation::StartAnimation(side, stranger.get(), false, 100.0f);
  stranger.reset();
  EXPECT_TRUE(started->GetOwners().empty());
  TGAnimation::HideAnimation(side);

  // Hiding all hides the attached ones whatever their other owners.
  TTestDrawnObject items(box);
  // Again is started with keeper as owner, yet the object's HideAllAnimations below still hides
  // it.
  TGAnimation* again = TGAnimation::StartAnimation(shared, &keeper, false, 100.0f);
  items.AddAnimation(again);
  items.AddAnimation(TGAnimation::StartAnimation(main, &items, false, 100.0f));
  items.HideAllAnimations();
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 0);
  EXPECT_EQ(items.GetMainAnimation(), nullptr);
  EXPECT_TRUE(items.GetOtherAnimations().empty());
}

// These are the base class's default answers, for subclasses that do not change them.
TEST_F(ManagedObjectTest, BaseAnswersOfTheOtherOperations) {
  TObjectHandle chair = runtime.project.Object(runtime.project.scene, "Chair");
  TObjectHandle hero = runtime.project.Character("Hero", runtime.project.scene);
  TTestDrawnObject object(chair);
  object.SetPosition({30, 40});
  hero.SetPoint(CharacterPosition, {30, 41}, kWriteOnChange);
  // IsNear compares positions exactly, so (30,41) against (30,40) fails.
  EXPECT_FALSE(object.IsNear(hero));  // exact: a pixel away is not near
  hero.SetPoint(CharacterPosition, {30, 40}, kWriteOnChange);
  EXPECT_TRUE(object.IsNear(hero));
  // Walking the character here sets the character's CharacterDestinationObject link to the chair.
  object.WalkCurrentCharacterHere(hero, 1);
  EXPECT_TRUE(hero.GetLink(CharacterDestinationObject) == chair);
  EXPECT_EQ(object.GetOwnerName(), "Chair");
  EXPECT_EQ(object.GetOwnerId(), chair.GetObjectId());
  EXPECT_EQ(object.GetDrawOrder(), -1);
  EXPECT_EQ(object.GetDirection(), -1);
  EXPECT_FALSE(object.IsWalkable());
  TTestDrawnObject front;
  front.SetDrawOrder(5);
  // A draw order of -1 compares before 5.
  EXPECT_TRUE(CompareDrawOrder(&object, &front));
  object.SetKeepCount(1);
  // The keep count stops at 0, so the second decrement leaves it there.
  object.DecrementKeepCount();
  object.DecrementKeepCount();
  EXPECT_EQ(object.GetKeepCount(), 0);
  TObjectEvent event(kEventLeftClick, {}, {}, false, nullptr);
  EXPECT_FALSE(object.ReceiveItem(event));
  TObjectList actions;
  object.GetActions(actions);
  EXPECT_TRUE(actions.empty());
}

}  // namespace
