// Animation inspection: the console's lines for running animations, the
// frame preview, and the lookups by name and id.
#include "ksplayer/animations/animationInspection.h"

#include <gtest/gtest.h>

#include "graphicslib/picture.h"
#include "ksplayer/animations/animationGame.h"
#include "testsupport/runtime_fixture.h"
#include "testsupport/test_drawn_object.h"

namespace {

using namespace xmlname;

class AnimationInspectionTest : public ::testing::Test {
 protected:
  // Builds an animation whose frames are named after the animation plus their index ("Swing0" …
  // "Swing7"), each size×size pixels; with no parent and field -1 it hangs under nothing, which
  // the dump reports as type "unknown".
  TObjectHandle NewAnimation(const std::string& name, int frames, int loops, const TObjectHandle& parent = {},
                             int field = -1, int size = 8) {
    std::vector<std::string> names;
    for (int i = 0; i < frames; ++i) names.push_back(name + std::to_string(i));
    return runtime.project.Animation(parent, field, name, runtime.project.Frames(names, size, size), 100, loops);
  }
  // Formats the two ids the way the dump's header line does, so expectations follow whatever ids
  // the project hands out.
  static std::string Ids(TGAnimation* animation) {
    return "(active id: " + std::to_string(animation->GetActiveObject().GetObjectId().GetObjectId()) +
           ", data id: " + std::to_string(animation->GetAnimationObject().GetObjectId().GetObjectId()) + ")";
  }
  TRuntimeFixture runtime;
};

TEST_F(AnimationInspectionTest, DumpLines) {
  std::vector<std::string> lines;
  // With nothing started, the dump is a single line rather than an empty header.
  TGAnimation::DumpRunningAnimations(lines, false);
  EXPECT_EQ(lines, std::vector<std::string>{"No Animations Running"});

  TObjectHandle door = runtime.project.Object(runtime.project.scene, "Door");
  // drawn is tied to the Door object and prints as "Owner: Door (...)"; anonymous has no object
  // and prints as a bare "Owner: ".
  TTestDrawnObject drawn(door), anonymous;
  TObjectHandle swing = NewAnimation("Swing", 8, 0, door, ObjectAnimations);
  TGAnimation* endless = TGAnimation::StartAnimation(swing, &drawn, false, 100.0f);
  endless->AddOwner(&anonymous);
  // Two 100 ms steps move Swing on two frames, so its dump reads 3/8 while the just-started Hop
  // still reads 1/2.
  for (int i = 0; i < 2; ++i) {
    runtime.clock.Advance(100);
    TGAnimation::UpdateRunningAnimations();
  }
  TObjectHandle hop = NewAnimation("Hop", 2, 3);
  TGAnimation* counted = TGAnimation::StartAnimation(hop, nullptr, false, 100.0f);
  TObjectHandle countedActive = counted->GetActiveObject();
  // Hop was made with 3 loops; writing 2 into its active copy gives "loop: 2/3", whereas Swing's 0
  // loops prints "endless loop".
  countedActive.SetInt(AnimationLoops, 2, kWriteOnChange);

  lines.clear();
  TGAnimation::DumpRunningAnimations(lines, false);
  // Each entry ends with an empty line; the memory figures fit 256 bytes per 8×8 frame: 8 frames
  // give 2048, 2 frames give 512.
  const std::vector<std::string> expected{
      "Running Animations:",
      "Animation \"Swing\" " + Ids(endless),
      "Sprite-index: 3/8, endless loop",
      "Owner: Door (id: " + std::to_string(door.GetObjectId().GetObjectId()) + ", table: Objects)",
      "Owner: ",
      "active: true, stopped: false, preloaded: false",
      "Animation size in graphics memory: 2048 bytes",
      "Animation type: object animation",
      "",
      "Animation \"Hop\" " + Ids(counted),
      "Sprite-index: 1/2, loop: 2/3",
      "active: true, stopped: false, preloaded: false",
      "Animation size in graphics memory: 512 bytes",
      "Animation type: unknown",
      "",
  };
  EXPECT_EQ(lines, expected);
  // The total is the sum of the per-entry figures printed above.
  EXPECT_EQ(TGAnimation::GetTotalSpriteMemory(), 2048 + 512);

  // Only preloaded entries, and no cursor's.
  TObjectHandle arrow = NewAnimation("Arrow", 1, 0, runtime.project.Cursor("Pointer"), CursorActiveAnimation);
  TGAnimation::PreloadAnimation(arrow);
  TGAnimation::PreloadAnimation(hop);
  lines.clear();
  // With the preloaded-only flag, Arrow is left out because its parent is a cursor, and Swing
  // because it is not preloaded, leaving the header plus Hop's six lines.
  TGAnimation::DumpRunningAnimations(lines, true);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "Animation \"Hop\" " + Ids(counted));
  EXPECT_EQ(lines[3], "active: true, stopped: false, preloaded: true");
  lines.clear();
  // Arrow is preloaded but not started, so it has no valid frame and reports itself inactive and
  // stopped.
  TGAnimation::FindRunningAnimationByObject(arrow)->DumpAnimation(lines);
  EXPECT_EQ(lines[1], "Sprite-index: invalid, endless loop");
  EXPECT_EQ(lines[2], "active: false, stopped: true, preloaded: true");
}

TEST_F(AnimationInspectionTest, MemoryFigures) {
  struct TCase {
    int64_t bytes;
    const char* text;
  };
  // Figures stay in bytes up to 9999, then are divided by 1024 and truncated (10000 / 1024 = 9.77
  // gives "9 KB"); 10000000 switches to MB by the same truncation.
  for (const TCase& c : {TCase{0, "0 bytes"}, TCase{9999, "9999 bytes"}, TCase{10000, "9 KB"},
                         TCase{9999999, "9765 KB"}, TCase{10000000, "9 MB"}})
    EXPECT_EQ(FormatAnimationMemory(c.bytes), c.text) << c.bytes;
}

TEST_F(AnimationInspectionTest, AnimationTypes) {
  TObjectHandle hero = runtime.project.Character("Hero", runtime.project.scene);
  TObjectHandle outfit = runtime.project.Outfit(hero);
  TObjectHandle item = runtime.project.Object(runtime.project.scene, "Key");
  // An object flagged as item reports "item animation", while the plain Tree under the same field
  // reports "object animation".
  item.SetBool(ObjectIsItem, true, kWriteOnChange);
  TObjectHandle button = runtime.project.game.CreateObject(eButtons, {}, -1);
  struct TCase {
    TObjectHandle parent;
    int field;
    const char* type;
  };
  const TCase cases[] = {
      {item, ObjectAnimations, "item animation"},
      {runtime.project.Object(runtime.project.scene, "Tree"), ObjectAnimations, "object animation"},
      {outfit, OutfitWalkAnimations, "walk animation"},
      {outfit, OutfitTalkAnimations, "talk animation"},
      {outfit, OutfitRandomAnimations, "random animation"},
      {outfit, OutfitStandingAnimations, "standing animation"},
      {outfit, OutfitCharacterAnimations, "character animation"},
      {runtime.project.Cursor("Hand"), CursorActiveAnimation, "cursor animation"},
      {button, ButtonAnimations, "button animation"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    TGAnimation* animation =
        TGAnimation::StartAnimation(NewAnimation("A" + std::to_string(++n), 1, 0, c.parent, c.field), nullptr, false, 100.0f);
    std::vector<std::string> lines;
    animation->DumpAnimation(lines);
    // The type line is the last line of a single entry's dump.
    EXPECT_EQ(lines.back(), std::string("Animation type: ") + c.type);
  }
}

TEST_F(AnimationInspectionTest, DebugFramePreview) {
  // Large has 300-pixel frames, bigger than the 256-pixel preview box; Small keeps the default 8
  // pixels.
  TObjectHandle large = NewAnimation("Large", 2, 0, {}, -1, 300);
  TObjectHandle small = NewAnimation("Small", 1, 0);
  TGAnimation::StartAnimation(large, nullptr, false, 100.0f);
  TGAnimation::PreloadAnimation(small);
  TPoint point{20, 30};
  std::vector<std::string> lines;
  // Only indices 0 and 1 exist, so 2 gives "Invalid Animation" and leaves the point unmoved.
  TGAnimation::DrawDebugFrames(2, point, 0x112233, 0.5f, lines, true);
  EXPECT_EQ(lines, std::vector<std::string>{"Invalid Animation"});
  EXPECT_EQ(point, (TPoint{20, 30}));
  // Index -1 also adds a line without drawing anything.
  TGAnimation::DrawDebugFrames(-1, point, 0x112233, 0.5f, lines, true);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(runtime.graphics.draws.empty());

  lines.clear();
  TGAnimation::DrawDebugFrames(0, point, 0x112233, 0.5f, lines, false);
  // The point moves down by one 256-pixel box: 30 + 256 = 286.
  EXPECT_EQ(point, (TPoint{20, 286}));
  ASSERT_EQ(runtime.graphics.draws.size(), 2u);
  // The background fills the box plus a one-pixel border (19,29 and 258 wide) in the given colour
  // (0x112233 is 1122867) at the given alpha.
  EXPECT_EQ(runtime.graphics.draws[0].text, "fill (19,29,258,258) colour 1122867 alpha 0.500");
  EXPECT_EQ(runtime.graphics.draws[1].dest, (TRectF{20, 30, 256, 256}));  // squeezed into the box
  // The frame itself is drawn opaque regardless of the background's alpha.
  EXPECT_FLOAT_EQ(runtime.graphics.draws[1].alpha, 1.0f);
  EXPECT_EQ(lines[0].rfind("Animation \"Large\"", 0), 0u);

  // The waiting preloaded one shows its first frame only when asked to.
  runtime.graphics.Clear();
  TGAnimation::DrawDebugFrames(1, point, 0, 1.0f, lines, false);
  EXPECT_EQ(runtime.graphics.draws.size(), 1u);  // the background only
  EXPECT_EQ(point.y, 286 + 256);  // moved all the same
  runtime.graphics.Clear();
  TGAnimation::DrawDebugFrames(1, point, 0, 1.0f, lines, true);
  ASSERT_EQ(runtime.graphics.draws.size(), 2u);
  // When asked, the preloaded one's first frame is drawn at its own 8×8 size from the moved point.
  EXPECT_EQ(runtime.graphics.draws[1].dest, (TRectF{20, 542, 8, 8}));
}

TEST_F(AnimationInspectionTest, Lookups) {
  TObjectHandle glow = NewAnimation("Glow", 1, 0);
  TObjectHandle fade = NewAnimation("Fade", 1, 0);
  TGAnimation* glowing = TGAnimation::StartAnimation(glow, nullptr, false, 100.0f);
  TGAnimation* fading = TGAnimation::StartAnimation(fade, nullptr, false, 100.0f);
  EXPECT_EQ(TGAnimation::GetRunningAnimationCount(), 2);
  TObjectList actives;
  TGAnimation::ListRunningAnimations(actives);
  ASSERT_EQ(actives.size(), 2u);
  // Entries are listed in the order they were started.
  EXPECT_TRUE(actives[1] == fading->GetActiveObject());
  EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(fade), fading);
  // Looking up by the data object's id returns the running entry's active object, not the data
  // object.
  EXPECT_TRUE(TGAnimation::FindRunningAnimationById(glow.GetObjectId().GetObjectId()) == glowing->GetActiveObject());
  const int activeId = fading->GetActiveObject().GetObjectId().GetObjectId();
  EXPECT_TRUE(TGAnimation::FindRunningAnimationByActiveId(activeId) == fading->GetActiveObject());
  EXPECT_TRUE(TGAnimation::FindRunningAnimationByName("Fade") == fading->GetActiveObject());
  EXPECT_TRUE(TGAnimation::FindRunningAnimationByName("fade").IsEmpty());  // case matters
  EXPECT_TRUE(TGAnimation::FindRunningAnimationById(99999).IsEmpty());
  EXPECT_EQ(TGAnimation::FindRunningAnimationByObject({}), nullptr);
}

// Character lookups search every outfit of the character; scene lookups match the object name
// exactly and continue past objects that lack the animation.
TEST_F(AnimationInspectionTest, FindAnimationsOfCharactersAndSceneObjects) {
  TObjectHandle hero = runtime.project.Character("Hero", runtime.project.scene);
  TObjectHandle plain = runtime.project.Outfit(hero, "Plain");
  TObjectHandle fancy = runtime.project.Outfit(hero, "Fancy");
  NewAnimation("Dance", 1, 0, plain, OutfitCharacterAnimations);
  TObjectHandle walk = NewAnimation("Walk", 1, 0, fancy, OutfitWalkAnimations);
  TObjectHandle idle = NewAnimation("Idle", 1, 0, fancy, OutfitStandingAnimations);
  // Within one outfit the standing list is searched before the walk list, so the standing "Idle"
  // wins.
  NewAnimation("Idle", 1, 0, fancy, OutfitWalkAnimations);  // found after the standing one
  EXPECT_TRUE(FindCharacterAnimationByName(hero, "Walk") == walk);
  EXPECT_TRUE(FindCharacterAnimationByName(hero, "Idle") == idle);
  EXPECT_TRUE(FindCharacterAnimationByName(hero, "Dance").IsEmpty());  // character animations are not searched
  EXPECT_TRUE(FindCharacterAnimationByName({}, "Walk").IsEmpty());

  TObjectHandle first = runtime.project.Object(runtime.project.scene, "Torch");
  TObjectHandle second = runtime.project.Object(runtime.project.scene, "Torch");
  NewAnimation("Burn", 1, 0, first, ObjectAnimations);
  TObjectHandle flicker = NewAnimation("Flicker", 1, 0, second, ObjectAnimations);
  // The first Torch has no Flicker, so the match comes from the second object of the same name.
  EXPECT_TRUE(FindSceneObjectAnimationByName(runtime.project.scene, "Torch", "Flicker") == flicker);
  // Object names are matched case-sensitively, just as animation names are.
  EXPECT_TRUE(FindSceneObjectAnimationByName(runtime.project.scene, "torch", "Flicker").IsEmpty());
  EXPECT_TRUE(FindSceneObjectAnimationByName(runtime.project.scene, "Torch", "Smoke").IsEmpty());
}

}  // namespace
