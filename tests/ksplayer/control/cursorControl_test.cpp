// The cursor control: entries made from cursor objects with their named and
// preloaded animations, selection by cursor or command, the active and
// inactive looks, drawing at the mouse, the action text's anchor and the
// item hanging on the cursor.
#include "ksplayer/control/cursorControl.h"

#include <gtest/gtest.h>

#include "ksplayer/animations/animationGame.h"
#include "testsupport/runtime_fixture.h"

namespace {

using namespace xmlname;

class CursorControlTest : public ::testing::Test {
 protected:
  // A cursor with a one-frame active and inactive look of its own size.
  TObjectHandle Cursor(const std::string& name, int width = 16) {
    TObjectHandle cursor = runtime.project.Cursor(name);
    runtime.project.Animation(cursor, CursorActiveAnimation, name + " lit", runtime.project.Frames({name + "A"}, width),
                              100, 1);
    runtime.project.Animation(cursor, CursorInactiveAnimation, name + " dim",
                              runtime.project.Frames({name + "I"}, width), 100, 1);
    return cursor;
  }
  static int IdOf(const TObjectHandle& object) { return object.GetObjectId().GetObjectId(); }
  // The Animations object the cursor shows now; empty when none.
  TObjectHandle Shown() const {
    const TGAnimation* shown = cursor.GetShownAnimation();
    return shown ? shown->GetAnimationObject() : TObjectHandle();
  }

  TRuntimeFixture runtime;
  TCursorControl cursor;
};

TEST_F(CursorControlTest, EntriesAreMadeOncePerCursorWithNamedEndlessPreloadedLooks) {
  TObjectHandle arrow = Cursor("Arrow");
  TCursorControl::TCursorEntry* entry = cursor.AddCursor(arrow);
  EXPECT_EQ(cursor.AddCursor(arrow), entry);
  ASSERT_EQ(cursor.GetEntries().size(), 1u);
  EXPECT_EQ(entry->cursorId, IdOf(arrow));
  EXPECT_EQ(entry->activeAnimation.GetName().CStr(), std::string("Arrow (active)"));
  EXPECT_EQ(entry->inactiveAnimation.GetName().CStr(), std::string("Arrow (inactive)"));
  for (const TObjectHandle& look : {entry->activeAnimation, entry->inactiveAnimation}) {
    EXPECT_EQ(look.GetInt(AnimationNumberOfLoops), 0);
    const TGAnimation* preloaded = TGAnimation::FindRunningAnimationByObject(look);
    ASSERT_NE(preloaded, nullptr);
    EXPECT_TRUE(preloaded->IsPreloaded());
    EXPECT_FALSE(preloaded->IsActive());
  }
  EXPECT_EQ(cursor.GetCurrentEntry(), nullptr);
  EXPECT_EQ(CursorAnimationName("Hand", false), "Hand (inactive)");
}

TEST_F(CursorControlTest, SelectingByCursorOrCommandAndSwitchingLooks) {
  TObjectHandle arrow = Cursor("Arrow");
  TObjectHandle hand = Cursor("Hand");
  const auto* arrowEntry = cursor.AddCursor(arrow);
  const auto* handEntry = cursor.AddCursor(hand);
  cursor.AddCursorCommand(IdOf(hand), 77);
  cursor.AddCursorCommand(IdOf(hand), 78);
  cursor.AddCursorCommand(12345, 79);  // no such cursor: nothing

  cursor.SetCursor(false, IdOf(arrow), true);
  EXPECT_EQ(cursor.GetCurrentEntry(), arrowEntry);
  EXPECT_EQ(Shown(), arrowEntry->inactiveAnimation);
  cursor.ShowActiveCursor();
  EXPECT_TRUE(cursor.IsActive());
  EXPECT_EQ(Shown(), arrowEntry->activeAnimation);
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(arrowEntry->inactiveAnimation));
  const TGAnimation* active = cursor.GetShownAnimation();
  cursor.ShowActiveCursor();  // already so: nothing restarts
  EXPECT_EQ(cursor.GetShownAnimation(), active);

  // The look stays when the cursor changes.
  cursor.ChangeCursor(78, false);
  EXPECT_EQ(cursor.GetCurrentEntry(), handEntry);
  EXPECT_EQ(Shown(), handEntry->activeAnimation);
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(arrowEntry->activeAnimation));
  cursor.ShowInactiveCursor();
  EXPECT_EQ(Shown(), handEntry->inactiveAnimation);

  // A command no cursor stands for: no cursor is current, the old look stays
  // on screen and the look switches do nothing.
  cursor.SetCursor(true, 999, false);
  EXPECT_EQ(cursor.GetCurrentEntry(), nullptr);
  EXPECT_EQ(Shown(), handEntry->inactiveAnimation);
  cursor.ShowActiveCursor();
  EXPECT_EQ(Shown(), handEntry->inactiveAnimation);
}

TEST_F(CursorControlTest, PaintsTheLookAtTheMouseAndAnchorsTheActionTextBesideIt) {
  TObjectHandle arrow = Cursor("Arrow", 20);
  const auto* entry = cursor.AddCursor(arrow);
  TObjectHandle inactive = entry->inactiveAnimation;
  inactive.SetPoint(AnimationCenter, {4, 2}, kWriteOnChange);
  cursor.SetCursor(false, IdOf(arrow), true);
  cursor.SetPosition(100, 60);
  runtime.graphics.Clear();
  cursor.Paint();
  const auto sprites = runtime.graphics.Sprites();
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_FLOAT_EQ(sprites[0].dest.x, 96.0f);
  EXPECT_FLOAT_EQ(sprites[0].dest.y, 58.0f);
  // Right of the picture: x + width - the centre's x.
  EXPECT_EQ(cursor.GetTextPosition(), (TPoint{116, 60}));
}

TEST_F(CursorControlTest, DroppingTheItemShowsTheLookOfWhatIsUnderTheMouse) {
  TObjectHandle arrow = Cursor("Arrow");
  const auto* entry = cursor.AddCursor(arrow);
  cursor.SetCursor(false, IdOf(arrow), true);
  cursor.DropItemCursor(true);  // no item: nothing
  EXPECT_EQ(Shown(), entry->inactiveAnimation);
  TObjectHandle key = runtime.project.Item("Key");
  TObjectHandle sprite = runtime.project.game.CreateObject(eSprites, key, ObjectSprite);
  sprite.SetSprite(SpriteSprite, runtime.project.Frames({"key"}, 30, 10)[0], kWriteOnChange);
  cursor.SetItemCursor(key);
  EXPECT_TRUE(cursor.HasItemCursor());
  // The item is drawn centred on the mouse under the cursor's look, and the
  // action text starts at the middle of its right edge.
  cursor.SetPosition(200, 100);
  runtime.graphics.Clear();
  cursor.Paint();
  const auto sprites = runtime.graphics.Sprites();
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_FLOAT_EQ(sprites[0].dest.x, 185.0f);
  EXPECT_FLOAT_EQ(sprites[0].dest.y, 95.0f);
  EXPECT_EQ(cursor.GetTextPosition(), (TPoint{215, 100}));
  cursor.DropItemCursor(true);
  EXPECT_FALSE(cursor.HasItemCursor());
  EXPECT_EQ(Shown(), entry->activeAnimation);
}

TEST_F(CursorControlTest, ClearingUnloadsEveryLook) {
  TObjectHandle arrow = Cursor("Arrow");
  const TCursorControl::TCursorEntry copy = *cursor.AddCursor(arrow);
  cursor.SetCursor(true, IdOf(arrow), true);
  cursor.SetPosition(5, 5);
  cursor.Clear();
  EXPECT_TRUE(cursor.GetEntries().empty());
  EXPECT_EQ(cursor.GetShownAnimation(), nullptr);
  EXPECT_EQ(cursor.GetPosition(), (TPoint{0, 0}));
  EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(copy.activeAnimation), nullptr);
  EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(copy.inactiveAnimation), nullptr);
}

}  // namespace
