// The project version update: the version gate, action-part commands
// through the whole chain of steps, and the pass every load goes through
// with its final checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "baselib/random.h"
#include "datastruct/kestrovane.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"
#include "updateTestProject.h"

namespace {

using namespace xmlname;

TEST(VersionUpdate, RefusesProjectsOlderThan99AndLeavesThemAlone) {
  // Stored at 98, below the version gate.
  TUpdateTestProject project(98);
  TObjectHandle part = project.CreateActionPart(1, 0);
  // Cleared first so that IsModified afterwards reflects only what UpdateVersion did.
  project.Game().SetModified(false);
  TLogCapture log;
  EXPECT_FALSE(project.Game().UpdateVersion(98, false));
  EXPECT_TRUE(log.HasError(
      "only games in Version >= 99 are supported... (please convert your game from 2.x to 3.0 with the converter "
      "tool)",
      false));
  // A refused update leaves the action part's command 1 untouched and the game unmodified.
  EXPECT_EQ(part.GetInt(ActionPartCommand), 1);
  EXPECT_FALSE(project.Game().IsModified());
}

// A stored version, the part's inputs (command, Int, AltInt, AltInt2) and their values after every
// step from that version up to 171.
struct TCommandCase {
  int version;
  int command, i, a, a2;
  int expectedCommand, expectedI, expectedA, expectedA2;
};

TEST(VersionUpdate, RewritesActionPartCommandsThroughEveryLaterStep) {
  // Traced rows: stored at 109, a wait of 120000 ms gives 2 in Int with unit 2 in AltInt,
  // replacing the 9. 3000 gives 3 with unit 1, 1500 stays with unit 0, and 0 ends up with unit 2.
  // The last two rows show that step 171 zeroes Int of command 45 for a project stored at 170,
  // while one stored at 171 keeps 3.
  const TCommandCase cases[] = {
      // Movement commands become one command with a direction, flipped later.
      {99, 1, 0, 0, 0, 139, 0, 0, 0},
      {99, 2, 0, 0, 0, 139, 1, 0, 0},
      {99, 11, 4, 6, 0, 59, 6, 4, 0},
      {99, 119, 0, 0, 0, 31, 1, 0, 0},
      {99, 41, 0, 0, 0, 141, 0, 0, 0},
      {101, 97, 5, 3, 4, 31, 0, 3, 4},
      {101, 47, 5, 3, 4, 47, 5, 3, 0},
      {101, 96, 5, 3, 4, 47, 5, 3, 0},
      {105, 108, 4, 6, 8, 143, 0, 4, 6},
      {105, 20, 4, 6, 8, 19, 1, 0, 0},
      {105, 19, 4, 6, 8, 19, 0, 4, 6},
      {105, 141, 0, 0, 0, 141, 1, 0, 0},
      {105, 141, 5, 0, 0, 141, 0, 0, 0},
      {105, 102, 4, 6, 8, 71, 4, 6, 1},
      {106, 56, 0, 7, 9, 56, 1, 0, 0},
      {108, 24, 2, 3, 4, 24, 3, 2, 4},
      // Waits in milliseconds become minutes, seconds or milliseconds.
      {109, 30, 120000, 9, 0, 30, 2, 2, 0},
      {109, 30, 1500, 9, 0, 30, 1500, 0, 0},
      {109, 30, 3000, 9, 0, 30, 3, 1, 0},
      {109, 30, 0, 9, 0, 30, 0, 2, 0},
      {113, 112, 1, 5, 9, 112, 5, 9, 0},
      {121, 123, 1, 0, 0, 123, 3, 0, 0},
      {121, 123, -1, 0, 0, 123, 3, 0, 0},
      {121, 123, 0, 0, 0, 123, 0, 0, 0},
      {122, 123, 1, 0, 0, 123, 2, 0, 0},
      {122, 123, -1, 0, 0, 123, -1, 0, 0},
      {123, 103, 0, 5, 0, 103, -1, 0, 0},
      {123, 103, 0, 1, 0, 103, 2, 0, 0},
      {123, 103, 1, 3, 0, 103, 4, 0, 0},
      {123, 103, 1, 7, 0, 103, 0, 0, 0},
      {123, 103, 2, 0, 0, 103, 1, 0, 0},
      {123, 103, 2, 3, 0, 103, -1, 0, 0},
      {123, 103, 5, 2, 0, 103, 5, 0, 0},
      {158, 66, 0, 2, 0, 66, 0, 3, 0},
      {158, 66, 0, 1, 0, 66, 0, 1, 0},
      {170, 45, 3, 1, 1, 45, 0, 1, 1},
      {171, 45, 3, 1, 1, 45, 3, 1, 1},
  };
  for (const TCommandCase& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + ", command " + std::to_string(c.command) + ", Int " +
                 std::to_string(c.i) + ", AltInt " + std::to_string(c.a));
    // A fresh project per row, so each runs exactly the steps after its own stored version.
    TUpdateTestProject project(c.version);
    TObjectHandle part = project.CreateActionPart(c.command, c.i, c.a, c.a2);
    ASSERT_TRUE(project.Game().UpdateVersion(c.version, false));
    EXPECT_EQ(part.GetInt(ActionPartCommand), c.expectedCommand);
    EXPECT_EQ(part.GetInt(ActionPartInt), c.expectedI);
    EXPECT_EQ(part.GetInt(ActionPartAltInt), c.expectedA);
    EXPECT_EQ(part.GetInt(ActionPartAltInt2), c.expectedA2);
  }
}

TEST(VersionUpdate, WarnsAboutCurrentObjectTestsThatMakeNoSense) {
  TUpdateTestProject project(123);
  // Command 103 with Int 0 and AltInt 5 is one of the rows that end with Int -1. The message is
  // built from ids read from the handles, so it does not depend on how ids are handed out.
  TObjectHandle part = project.CreateActionPart(103, 0, 5);
  TObjectHandle action = part.GetParent();
  action.SetName(TUtf8String("Look"));
  TLogCapture log;
  ASSERT_TRUE(project.Game().UpdateVersion(123, false));
  const std::string expected =
      "IF_CURRENT_OBJECT action part (id: " + std::to_string(part.GetObjectId().GetObjectId()) +
      ") of action 'Look' (id: " + std::to_string(action.GetObjectId().GetObjectId()) +
      ") contains invalid settings. Action is stored in '' (id 1, table: Game). Please "
      "correct this settings.";
  EXPECT_TRUE(log.HasWarning(expected, false));
}

TEST(VersionUpdate, SwapsAndMovesActionPartLinksOfVersion99) {
  // Scenes need a first character for the final check to pass.
  TUpdateTestProject project(99);
  TObjectHandle first = project.CreateInGame(eScenes, GameSceneLinks);
  TObjectHandle second = project.CreateInGame(eScenes, GameSceneLinks);
  project.Settings().AddLink(GameFirstCharacter, project.CreateInGame(eCharacters, GameCharacterLinks), false);
  // Command 50 swaps its two links; command 80 moves its alt link into the main link and empties
  // the alt link.
  TObjectHandle swapped = project.CreateActionPart(50);
  swapped.AddLink(ActionPartLink, first, false);
  swapped.AddLink(ActionPartAltLink, second, false);
  TObjectHandle moved = project.CreateActionPart(80);
  moved.AddLink(ActionPartAltLink, second, false);
  ASSERT_TRUE(project.Game().UpdateVersion(99, false));
  EXPECT_TRUE(swapped.GetLink(ActionPartLink) == second);
  EXPECT_TRUE(swapped.GetLink(ActionPartAltLink) == first);
  EXPECT_TRUE(moved.GetLink(ActionPartLink) == second);
  EXPECT_TRUE(moved.GetLink(ActionPartAltLink).IsNull());
}

TEST(VersionUpdate, ParticlePositionsAreTruncatedIntoTheIntRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct TCase {
    float x, y;
    int expectedX, expectedY;
  };
  // Stored at 151 so step 152 runs. Values are truncated toward zero (12.7 to 12, -3.9 to -3) and
  // clamped: 1e20 to INT_MAX, -1e20 to INT_MIN, NaN to 0, infinity to INT_MAX.
  const TCase cases[] = {{12.7f, -3.9f, 12, -3},
                         {1e20f, -1e20f, kMax, kMin},
                         {std::nanf(""), std::numeric_limits<float>::infinity(), 0, kMax}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    TUpdateTestProject project(151);
    TObjectHandle particle = project.Create(
        eParticles, project.CreateInGame(eParticleContainers, GameParticleContainerLinks), ParticleContainerParticles);
    particle.SetFloat(ParticleXPos, c.x, kWriteOnChange);
    particle.SetFloat(ParticleYPos, c.y, kWriteOnChange);
    ASSERT_TRUE(project.Game().UpdateVersion(151, false));
    EXPECT_EQ(particle.GetInt(ParticlePosX), c.expectedX);
    EXPECT_EQ(particle.GetInt(ParticlePosY), c.expectedY);
  }
}

TEST(VersionUpdate, CurrentProjectsRunNoStepButTheEveryLoadPass) {
  // At 171 no step runs, so command 1 and Int 5 stay; the every-load pass still sets scroll
  // distances 170 and 48 from 1024x768.
  TUpdateTestProject project(171);
  TObjectHandle part = project.CreateActionPart(1, 5, 6, 7);
  project.Settings().SetPoint(GameWindowResolution, TPoint{1024, 768}, kWriteOnChange);
  ASSERT_TRUE(project.Game().UpdateVersion(171, false));
  EXPECT_EQ(part.GetInt(ActionPartCommand), 1);
  EXPECT_EQ(part.GetInt(ActionPartInt), 5);
  EXPECT_EQ(project.Settings().GetInt(GameHorizontalScrollDistance), 170);
  EXPECT_EQ(project.Settings().GetInt(GameVerticalScrollDistance), 48);
}

TEST(VersionUpdate, ScrollDistancesFollowTheResolution) {
  struct TCase {
    TPoint resolution;
    int horizontal, vertical;
  };
  // The expected values match the width divided by 6 and the height by 16, rounded down: 640x480
  // gives 106 and 30, 5x15 gives 0 and 0. They are 100 and 30 when either side is zero or
  // negative.
  const TCase cases[] = {{{1024, 768}, 170, 48}, {{640, 480}, 106, 30}, {{0, 0}, 100, 30},
                         {{800, 0}, 100, 30},    {{-5, 600}, 100, 30},  {{5, 15}, 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.resolution.x) + "x" + std::to_string(c.resolution.y));
    TUpdateTestProject project(171);
    project.Settings().SetPoint(GameWindowResolution, c.resolution, kWriteOnChange);
    // Checks are skipped here, yet the distances are still set.
    ASSERT_TRUE(project.Game().UpdateVersion(171, true));
    EXPECT_EQ(project.Settings().GetInt(GameHorizontalScrollDistance), c.horizontal);
    EXPECT_EQ(project.Settings().GetInt(GameVerticalScrollDistance), c.vertical);
  }
}

TEST(VersionUpdate, RandomValuesAreRolledAgainOnEveryLoad) {
  TUpdateTestProject project(171);
  TObjectHandle scene = project.CreateInGame(eScenes, GameSceneLinks);
  project.Settings().AddLink(GameFirstCharacter, project.CreateInGame(eCharacters, GameCharacterLinks), false);
  // Four values: random 10..20, a fixed 77 with a range but no random flag, a one-value range
  // 5..5, and a reversed range 9..3.
  TObjectHandle random = project.Create(eValues, scene, SceneValues);
  random.SetBool(ValueRandom, true, kWriteOnChange);
  random.SetInt(ValueRandomMin, 10, kWriteOnChange);
  random.SetInt(ValueRandomMax, 20, kWriteOnChange);
  TObjectHandle fixed = project.Create(eValues, scene, SceneValues);
  fixed.SetInt(ValueInt, 77, kWriteOnChange);
  fixed.SetInt(ValueRandomMin, 10, kWriteOnChange);
  fixed.SetInt(ValueRandomMax, 20, kWriteOnChange);
  TObjectHandle single = project.Create(eValues, scene, SceneValues);
  single.SetBool(ValueRandom, true, kWriteOnChange);
  single.SetInt(ValueRandomMin, 5, kWriteOnChange);
  single.SetInt(ValueRandomMax, 5, kWriteOnChange);
  TObjectHandle reversed = project.Create(eValues, scene, SceneValues);
  reversed.SetBool(ValueRandom, true, kWriteOnChange);
  reversed.SetInt(ValueRandomMin, 9, kWriteOnChange);
  reversed.SetInt(ValueRandomMax, 3, kWriteOnChange);

  // A fixed seed keeps the twenty draws repeatable from run to run.
  GameRandom().Seed(1234);
  std::vector<int> draws;
  for (int load = 0; load < 20; ++load) {
    // Reset to -1, outside 10..20, before each load, so a value left unrolled would fail the range
    // checks.
    random.SetInt(ValueInt, -1, kWriteOnChange);
    ASSERT_TRUE(project.Game().UpdateVersion(171, false));
    draws.push_back(random.GetInt(ValueInt));
    EXPECT_GE(draws.back(), 10);
    EXPECT_LE(draws.back(), 20);
  }
  // Not all twenty draws may equal the first: the value is rolled again on each load, not kept.
  EXPECT_NE(std::count(draws.begin(), draws.end(), draws.front()), static_cast<long>(draws.size()));
  EXPECT_EQ(fixed.GetInt(ValueInt), 77);
  EXPECT_EQ(single.GetInt(ValueInt), 5);
  // Min 9 above max 3 still yields a value between 3 and 9.
  EXPECT_GE(reversed.GetInt(ValueInt), 3);
  EXPECT_LE(reversed.GetInt(ValueInt), 9);
}

TEST(VersionUpdate, UnplacedObjectsStandOnTheFirstPointOfTheCurrentWaySystem) {
  // Only non-item objects at -1,-1 in a scene whose current way system has points move, onto its
  // first point 40,50; the second point is never used.
  TUpdateTestProject project(171);
  const TPoint unplaced{-1, -1};
  TObjectHandle scene = project.CreateInGame(eScenes, GameSceneLinks);
  project.Settings().AddLink(GameFirstCharacter, project.CreateInGame(eCharacters, GameCharacterLinks), false);
  TObjectHandle ways = project.Create(eWaySystems, scene, SceneWaySystems);
  TObjectHandle first = project.Create(ePoints, ways, WaySystemPoints);
  first.SetPoint(PointPosition, TPoint{40, 50}, kWriteOnChange);
  project.Create(ePoints, ways, WaySystemPoints).SetPoint(PointPosition, TPoint{1, 2}, kWriteOnChange);
  scene.AddLink(SceneCurrentWaySystem, ways, false);
  TObjectHandle object = project.Create(eObjects, scene, SceneObjects);
  object.SetPoint(ObjectPosition, unplaced, kWriteOnChange);
  TObjectHandle item = project.Create(eObjects, scene, SceneObjects);
  item.SetBool(ObjectIsItem, true, kWriteOnChange);
  item.SetPoint(ObjectPosition, unplaced, kWriteOnChange);
  TObjectHandle placed = project.Create(eObjects, scene, SceneObjects);
  placed.SetPoint(ObjectPosition, TPoint{3, 4}, kWriteOnChange);

  // bareScene owns a way system but has none current. otherScene's current way system, owned by
  // bareScene, has no points. Objects at -1,-1 stay put in both.
  TObjectHandle bareScene = project.CreateInGame(eScenes, GameSceneLinks);
  TObjectHandle emptyWays = project.Create(eWaySystems, bareScene, SceneWaySystems);
  TObjectHandle inEmpty = project.Create(eObjects, bareScene, SceneObjects);
  inEmpty.SetPoint(ObjectPosition, unplaced, kWriteOnChange);
  TObjectHandle otherScene = project.CreateInGame(eScenes, GameSceneLinks);
  otherScene.AddLink(SceneCurrentWaySystem, emptyWays, false);
  TObjectHandle inEmptyCurrent = project.Create(eObjects, otherScene, SceneObjects);
  inEmptyCurrent.SetPoint(ObjectPosition, unplaced, kWriteOnChange);

  ASSERT_TRUE(project.Game().UpdateVersion(171, false));
  EXPECT_EQ(object.GetPoint(ObjectPosition), (TPoint{40, 50}));
  EXPECT_EQ(item.GetPoint(ObjectPosition), unplaced);
  EXPECT_EQ(placed.GetPoint(ObjectPosition), (TPoint{3, 4}));
  EXPECT_EQ(inEmpty.GetPoint(ObjectPosition), unplaced);
  EXPECT_EQ(inEmptyCurrent.GetPoint(ObjectPosition), unplaced);
}

TEST(VersionUpdate, GamesWithScenesNeedAFirstCharacter) {
  struct TCase {
    bool withScene, withFirstCharacter, skipChecks, expected;
  };
  // Rows are (scene, first character, skip checks, result): only a scene without a first
  // character, with checks on, fails and logs the error.
  const TCase cases[] = {
      {false, false, false, true}, {true, false, false, false}, {true, true, false, true}, {true, false, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.withScene) + std::to_string(c.withFirstCharacter) + std::to_string(c.skipChecks));
    TUpdateTestProject project(171);
    if (c.withScene) project.CreateInGame(eScenes, GameSceneLinks);
    if (c.withFirstCharacter)
      project.Settings().AddLink(GameFirstCharacter, project.CreateInGame(eCharacters, GameCharacterLinks), false);
    TLogCapture log;
    EXPECT_EQ(project.Game().UpdateVersion(171, c.skipChecks), c.expected);
    EXPECT_EQ(log.HasError("The game must have one character activated as first character in the game settings", false),
              !c.expected);
  }
}

// Sprite from a file name at a given position, as the mirror tests need for comparing positions.
TSprite SpriteAt(const char* file, int x, int y) {
  TSprite sprite{std::filesystem::path(file)};
  sprite.SetPosition(TPoint{x, y}, -1.0f);
  return sprite;
}

TEST(VersionUpdate, MirroringAnimationsTakeTheMirroredValuesAndFrames) {
  TUpdateTestProject project(171);
  TObjectHandle character = project.CreateInGame(eCharacters, GameCharacterLinks);
  TObjectHandle outfit = project.Create(eOutfits, character, CharacterOutfits);
  TObjectHandle source = project.Create(eAnimations, outfit, OutfitWalkAnimations);
  source.SetName(TUtf8String("walk right"));
  source.SetInt(AnimationDirection, 90, kWriteOnChange);
  source.SetInt(AnimationNumberOfLoops, 4, kWriteOnChange);
  source.SetVSprite(AnimationSprites, {SpriteAt("a.png", 1, 2), SpriteAt("b.png", 3, 4)}, kWriteOnChange);
  // frameB is created first but gets order 1 and frameA order 0; the expected list [frameA,
  // frameB] shows that the mirror takes the frames by order.
  TObjectHandle frameB = project.Create(eAnimationFrames, source, AnimationPropertyFrames);
  TObjectHandle frameA = project.Create(eAnimationFrames, source, AnimationPropertyFrames);
  frameA.Get()->SetOrder(0);
  frameB.Get()->SetOrder(1);
  TObjectHandle mirror = project.Create(eAnimations, outfit, OutfitWalkAnimations);
  mirror.SetName(TUtf8String("walk left"));
  mirror.SetInt(AnimationDirection, 270, kWriteOnChange);
  mirror.AddLink(AnimationMirror, source, false);
  TObjectHandle plain = project.Create(eAnimations, outfit, OutfitWalkAnimations);
  plain.SetInt(AnimationNumberOfLoops, 2, kWriteOnChange);
  plain.SetVSprite(AnimationSprites, {SpriteAt("c.png", 0, 0)}, kWriteOnChange);

  // The mirror keeps its name and direction, takes loop count 4 and both sprites mirrored with
  // positions kept (b.png at 3,4), and loses its mirror link. The source and the unrelated plain
  // animation keep unmirrored sprites.
  ASSERT_TRUE(project.Game().UpdateVersion(171, false));
  EXPECT_EQ(mirror.GetName().ToWx(), "walk left");
  EXPECT_EQ(mirror.GetInt(AnimationDirection), 270);
  EXPECT_EQ(mirror.GetInt(AnimationNumberOfLoops), 4);
  EXPECT_TRUE(mirror.GetLink(AnimationMirror).IsNull());
  TVSprite sprites;
  ASSERT_EQ(mirror.GetVSprite(AnimationSprites, sprites), 2);
  EXPECT_TRUE(sprites[0].IsMirrored());
  EXPECT_TRUE(sprites[1].IsMirrored());
  EXPECT_EQ(sprites[1].GetPosition(), (TPoint{3, 4}));
  TObjectList frames;
  mirror.GetLinks(AnimationPropertyFrames, 0, frames);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(frames[0] == frameA);
  EXPECT_TRUE(frames[1] == frameB);

  TVSprite sourceSprites;
  source.GetVSprite(AnimationSprites, sourceSprites);
  EXPECT_FALSE(sourceSprites[0].IsMirrored());
  EXPECT_EQ(source.GetInt(AnimationDirection), 90);
  TVSprite plainSprites;
  plain.GetVSprite(AnimationSprites, plainSprites);
  EXPECT_FALSE(plainSprites[0].IsMirrored());
}

TEST(VersionUpdate, AnAnimationThatMirrorsItselfIsReportedAndFlipped) {
  TUpdateTestProject project(171);
  TObjectHandle character = project.CreateInGame(eCharacters, GameCharacterLinks);
  character.SetName(TUtf8String("Hero"));
  TObjectHandle outfit = project.Create(eOutfits, character, CharacterOutfits);
  outfit.SetName(TUtf8String("Coat"));
  TObjectHandle self = project.Create(eAnimations, outfit, OutfitWalkAnimations);
  self.SetName(TUtf8String("spin"));
  self.SetInt(AnimationNumberOfLoops, 3, kWriteOnChange);
  self.SetVSprite(AnimationSprites, {SpriteAt("a.png", 0, 0)}, kWriteOnChange);
  // A self link is reported with character, outfit and animation names joined by ": ". The
  // animation is flipped in place: its loops, its frame and its single sprite remain, and the
  // sprite is now mirrored.
  self.AddLink(AnimationMirror, self, false);
  TObjectHandle frame = project.Create(eAnimationFrames, self, AnimationPropertyFrames);
  TLogCapture log;
  ASSERT_TRUE(project.Game().UpdateVersion(171, false));
  EXPECT_TRUE(log.HasWarning(
      "The animation 'Hero: Coat: spin' (id: " + std::to_string(self.GetObjectId().GetObjectId()) + ") mirrors itself.",
      false));
  EXPECT_EQ(self.GetInt(AnimationNumberOfLoops), 3);
  TObjectList frames;
  self.GetLinks(AnimationPropertyFrames, 0, frames);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0] == frame);
  TVSprite sprites;
  ASSERT_EQ(self.GetVSprite(AnimationSprites, sprites), 1);
  EXPECT_TRUE(sprites[0].IsMirrored());
}

TEST(VersionUpdate, SkippedChecksLeaveMirrorsUnresolved) {
  TUpdateTestProject project(171);
  TObjectHandle character = project.CreateInGame(eCharacters, GameCharacterLinks);
  TObjectHandle outfit = project.Create(eOutfits, character, CharacterOutfits);
  TObjectHandle source = project.Create(eAnimations, outfit, OutfitWalkAnimations);
  source.SetVSprite(AnimationSprites, {SpriteAt("a.png", 0, 0)}, kWriteOnChange);
  TObjectHandle mirror = project.Create(eAnimations, outfit, OutfitWalkAnimations);
  mirror.AddLink(AnimationMirror, source, false);
  // With checks skipped the mirror keeps its link and gets no sprites, so mirrors are resolved
  // only when checks run.
  ASSERT_TRUE(project.Game().UpdateVersion(171, true));
  EXPECT_EQ(mirror.GetListSize(AnimationSprites), 0);
  EXPECT_TRUE(mirror.GetLink(AnimationMirror) == source);
}

}  // namespace

namespace {

// Looks an object up by id in the game; a null result means the object no longer exists there.
TObjectHandle Find(TKestrovaneGame& game, const TObjectHandle& object) {
  TObjectHandle found;
  game.GetObject(object.GetObjectId(), &found, false);
  return found;
}

std::string ClassName(const TObjectHandle& object) { return object.GetString(InterfaceClassName); }

TEST(VersionUpdate, CharacterInterfacesMoveToTheGameWithEveryReference) {
  // Stored at 113 so step 114 runs. The hero owns three interfaces with buttons, a condition and a
  // value, referenced from another interface, action parts, a game action and a scene object.
  TUpdateTestProject project(113);
  TKestrovaneGame& game = project.Game();
  TObjectHandle hero = project.CreateInGame(eCharacters, GameCharacterLinks);
  TObjectList own;
  for (int i = 0; i < 3; ++i) own.push_back(project.Create(eInterfaces, hero, CharacterInterfaces));
  TObjectHandle b1 = project.Create(eButtons, own[0], InterfaceButtons);
  TObjectHandle b2 = project.Create(eButtons, own[0], InterfaceButtons);
  TObjectHandle c1 = project.Create(eConditions, own[0], InterfaceConditions);
  TObjectHandle v1 = project.Create(eValues, own[0], InterfaceValues);

  TObjectHandle guest = project.CreateInGame(eCharacters, GameCharacterLinks);
  TObjectHandle sharedFirst = project.CreateInGame(eInterfaces, GameInterfaces);
  TObjectHandle shared = project.CreateInGame(eInterfaces, GameInterfaces);
  // The guest only lists two game interfaces. shared, in second place, gets the Inventory class.
  guest.SetLinks(CharacterInterfaces, {sharedFirst, shared}, false);
  TObjectHandle other = project.Create(eButtons, shared, InterfaceButtons);
  other.AddLink(ButtonCondition, c1, false);
  // Lists b1, the button itself and b2. After the move it must list the copies of b1 and b2 around
  // other, in the same order.
  other.SetLinks(ButtonGroup, {b1, other, b2}, false);
  shared.AddLink(InterfaceStandardCommand, b2, false);

  // Command 56 with AltInt 4 and AltInt2 6 pointing at the interface: afterwards it links the
  // MainInterface class, Int becomes 4 and both alt values are 0.
  TObjectHandle show = project.CreateActionPart(56, 0, 4, 6);
  show.AddLink(ActionPartLink, own[0], false);
  TObjectHandle press = project.CreateActionPart(95);
  press.AddLink(ActionPartLink, b2, false);
  // Command 90 with Int 5, linking the interface and b1: the link is redirected to the copy, the
  // alt link is cleared and Int is set to 0.
  TObjectHandle hide = project.CreateActionPart(90, 5);
  hide.AddLink(ActionPartLink, own[0], false);
  hide.AddLink(ActionPartAltLink, b1, false);
  TObjectHandle test = project.CreateActionPart(10);
  test.AddLink(ActionPartLink, c1, false);
  test.AddLink(ActionPartAltLink, v1, false);
  TObjectHandle command = project.CreateInGame(eActions, GameActions);
  command.AddLink(ActionCommand, b1, false);
  TObjectHandle door = project.Create(eObjects, project.CreateInGame(eScenes, GameSceneLinks), SceneObjects);
  door.AddLink(ObjectCondition, c1, false);
  project.Settings().AddLink(GameFirstCharacter, hero, false);

  ASSERT_TRUE(game.UpdateVersion(113, false));

  TObjectList classes;
  project.Settings().GetLinks(GameInterfaceClasses, 1, classes);
  // Five classes in this order, of which the hero's copies use places 0, 1 and 4 of the names
  // array.
  ASSERT_EQ(classes.size(), 5u);
  const char* names[] = {"MainInterface", "Inventory", "SecondaryInterface", "OptionsInterface", "Miscellaneous"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(ClassName(classes[i]), names[i]);

  TObjectList copies;
  hero.GetLinks(CharacterInterfaces, 1, copies);
  ASSERT_EQ(copies.size(), 3u);
  // Each copy hangs under the game, and no original interface is left.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(copies[i].GetParent().GetObjectId().GetTableId(), eGame);
    EXPECT_TRUE(Find(game, own[i]).IsNull());
  }
  EXPECT_EQ(ClassName(copies[0].GetLink(InterfaceInterfaceClass)), "MainInterface");
  EXPECT_EQ(ClassName(copies[1].GetLink(InterfaceInterfaceClass)), "Inventory");
  EXPECT_EQ(ClassName(copies[2].GetLink(InterfaceInterfaceClass)), "Miscellaneous");
  EXPECT_EQ(ClassName(shared.GetLink(InterfaceInterfaceClass)), "Inventory");

  TObjectList buttons, conditions, values;
  copies[0].GetLinks(InterfaceButtons, 1, buttons);
  copies[0].GetLinks(InterfaceConditions, 1, conditions);
  copies[0].GetLinks(InterfaceValues, 1, values);
  ASSERT_EQ(buttons.size(), 2u);
  ASSERT_EQ(conditions.size(), 1u);
  ASSERT_EQ(values.size(), 1u);

  EXPECT_EQ(ClassName(show.GetLink(ActionPartLink)), "MainInterface");
  EXPECT_EQ(show.GetInt(ActionPartInt), 4);
  EXPECT_EQ(show.GetInt(ActionPartAltInt), 0);
  EXPECT_EQ(show.GetInt(ActionPartAltInt2), 0);
  // References now point at the copies: the expectations pair buttons[0] with b1, buttons[1] with
  // b2, and conditions[0] and values[0] with c1 and v1.
  EXPECT_TRUE(press.GetLink(ActionPartLink) == buttons[1]);
  EXPECT_TRUE(hide.GetLink(ActionPartLink) == copies[0]);
  EXPECT_TRUE(hide.GetLink(ActionPartAltLink).IsNull());
  EXPECT_EQ(hide.GetInt(ActionPartInt), 0);
  EXPECT_TRUE(test.GetLink(ActionPartLink) == conditions[0]);
  EXPECT_TRUE(test.GetLink(ActionPartAltLink) == values[0]);
  EXPECT_TRUE(command.GetLink(ActionCommand) == buttons[0]);
  EXPECT_TRUE(shared.GetLink(InterfaceStandardCommand) == buttons[1]);
  EXPECT_TRUE(door.GetLink(ObjectCondition) == conditions[0]);
  EXPECT_TRUE(other.GetLink(ButtonCondition) == conditions[0]);
  TObjectList group;
  other.GetLinks(ButtonGroup, 0, group);
  ASSERT_EQ(group.size(), 3u);
  EXPECT_TRUE(group[0] == buttons[0]);
  EXPECT_TRUE(group[1] == other);
  EXPECT_TRUE(group[2] == buttons[1]);
}

// The old action field of a dialog part is emptied once its action moved to
// the linked-action field; the action itself stays, with its parts, whether
// the part owned it or only named it.
TEST(VersionUpdate, DialogPartActionsMoveToTheLinkedActionField) {
  TUpdateTestProject project(103);
  TObjectHandle hero = project.CreateInGame(eCharacters, GameCharacterLinks);
  TObjectHandle dialog = project.Create(eDialogs, hero, CharacterDialogs);
  TObjectHandle owning = project.Create(eDialogParts, dialog, DialogDialogParts);
  TObjectHandle owned = project.Create(eActions, owning, DialogPartAction);
  TObjectHandle step = project.Create(eActionParts, owned, ActionActionParts);
  TObjectHandle naming = project.Create(eDialogParts, dialog, DialogDialogParts);
  TObjectHandle shared = project.CreateInGame(eActions, GameActions);
  naming.AddLink(DialogPartAction, shared, false);

  // Stored at 103 so step 104 runs; the owning part owns its action with one action part, and the
  // naming part only links a game action.
  ASSERT_TRUE(project.Game().UpdateVersion(103, true));
  for (const TObjectHandle& part : {owning, naming}) {
    EXPECT_TRUE(part.GetLink(DialogPartAction).IsNull());
    EXPECT_EQ(part.GetLink(DialogPartLinkedAction).GetInt(ActionExecutionType), 5);
  }
  EXPECT_TRUE(owning.GetLink(DialogPartLinkedAction) == owned);
  EXPECT_TRUE(naming.GetLink(DialogPartLinkedAction) == shared);
  EXPECT_FALSE(Find(project.Game(), owned).IsNull());
  EXPECT_FALSE(Find(project.Game(), step).IsNull());
  // Only the owned action changes field, to the part's linked field; shared stays a child of the
  // game settings.
  EXPECT_TRUE(owned.GetParent() == owning);
  EXPECT_EQ(owned.GetParentField(), DialogPartLinkedAction);
  EXPECT_TRUE(shared.GetParent() == project.Settings());

  // The part owns its action once: deleting it deletes the action and its
  // parts, and nothing else.
  TObjectHandle(owning).Delete();
  // Deleting the owning part deletes its action and that action's part, but not the game action
  // the other part names.
  EXPECT_TRUE(Find(project.Game(), owned).IsNull());
  EXPECT_TRUE(Find(project.Game(), step).IsNull());
  EXPECT_FALSE(Find(project.Game(), shared).IsNull());
}

TEST(VersionUpdate, OutfitsGetStandingAnimationsFromTheirWalkAnimations) {
  // Stored at 110 so step 111 runs. Each walk animation gets direction d, centre (d,1) and, on
  // request, a standing sprite and a walk sprite.
  TUpdateTestProject project(110);
  TObjectHandle hero = project.CreateInGame(eCharacters, GameCharacterLinks);
  TObjectHandle outfit = project.Create(eOutfits, hero, CharacterOutfits);
  auto walk = [&](int direction, bool standing, bool sprites) {
    TObjectHandle animation = project.Create(eAnimations, outfit, OutfitWalkAnimations);
    animation.SetName(TUtf8String("walk " + std::to_string(direction)));
    animation.SetInt(AnimationDirection, direction, kWriteOnChange);
    animation.SetPoint(AnimationCenter, TPoint{direction, 1}, kWriteOnChange);
    if (standing) animation.SetSprite(AnimationStandingSprite, SpriteAt("stand.png", 0, 0), kWriteOnChange);
    if (sprites) animation.SetVSprite(AnimationSprites, {SpriteAt("w.png", 0, 0)}, kWriteOnChange);
    return animation;
  };
  TObjectHandle right = walk(90, true, true);
  TObjectHandle left = walk(270, false, false);
  left.AddLink(AnimationMirror, right, false);
  walk(0, true, true);
  // An existing standing animation for 0 means walk 0 yields no second one.
  TObjectHandle existing = project.Create(eAnimations, outfit, OutfitStandingAnimations);
  existing.SetInt(AnimationDirection, 0, kWriteOnChange);
  // 180 has neither walk sprites nor a standing sprite, and the step deletes it.
  TObjectHandle bare = walk(180, false, false);

  ASSERT_TRUE(project.Game().UpdateVersion(110, true));
  TObjectList standing;
  outfit.GetLinks(OutfitStandingAnimations, 0, standing);
  // The existing 0, then a 90 named and centred like its walk animation with zero loops and one
  // sprite, then a 270 mirroring the new 90, because left mirrors right.
  ASSERT_EQ(standing.size(), 3u);
  EXPECT_TRUE(standing[0] == existing);
  const TObjectHandle& stand90 = standing[1];
  EXPECT_EQ(stand90.GetName().ToWx(), "walk 90");
  EXPECT_EQ(stand90.GetInt(AnimationDirection), 90);
  // Created with their direction as order; the repair before saving that
  // older projects get then numbers them 0, 1, 2 by direction.
  EXPECT_EQ(stand90.GetOrder(), 1);
  EXPECT_EQ(stand90.GetListSize(AnimationSprites), 1);
  EXPECT_EQ(stand90.GetPoint(AnimationCenter), (TPoint{90, 1}));
  EXPECT_EQ(stand90.GetInt(AnimationNumberOfLoops), 0);
  const TObjectHandle& stand270 = standing[2];
  EXPECT_EQ(stand270.GetName().ToWx(), "walk 270");
  EXPECT_EQ(stand270.GetOrder(), 2);
  EXPECT_TRUE(stand270.GetLink(AnimationMirror) == stand90);
  // The empty 180 walk is deleted, while left, also empty but mirroring, stays.
  EXPECT_TRUE(Find(project.Game(), bare).IsNull());
  EXPECT_FALSE(Find(project.Game(), left).IsNull());
}

}  // namespace

namespace {

// An interface that another character's list moved first keeps its place
// in its owner's list, so the interfaces after it keep the classes of their
// places.
TEST(VersionUpdate, AnInterfaceOwnedByOneCharacterAndListedFirstByAnotherMovesOnce) {
  // Stored at 113. first lists only shared, which owner owns in second place between kept and
  // third.
  TUpdateTestProject project(113);
  TObjectHandle first = project.CreateInGame(eCharacters, GameCharacterLinks);
  TObjectHandle owner = project.CreateInGame(eCharacters, GameCharacterLinks);
  TObjectHandle kept = project.Create(eInterfaces, owner, CharacterInterfaces);
  TObjectHandle shared = project.Create(eInterfaces, owner, CharacterInterfaces);
  TObjectHandle third = project.Create(eInterfaces, owner, CharacterInterfaces);
  first.SetLinks(CharacterInterfaces, {shared}, false);
  ASSERT_TRUE(project.Game().UpdateVersion(113, true));

  // Three game interfaces: shared is moved once, although two lists name it.
  EXPECT_EQ(project.Settings().GetListSize(GameInterfaces), 3);
  // The lists as the step wrote them (the copies' own order is the order
  // in which they were made).
  TObjectList firstList, ownerList;
  first.GetLinks(CharacterInterfaces, 0, firstList);
  owner.GetLinks(CharacterInterfaces, 0, ownerList);
  ASSERT_EQ(firstList.size(), 1u);
  ASSERT_EQ(ownerList.size(), 3u);
  EXPECT_EQ(firstList[0].GetParent().GetObjectId().GetTableId(), eGame);
  // owner's second entry is the same copy that first's list holds. It took MainInterface from its
  // place in first's list, while owner's places 0 and 2 get MainInterface and Miscellaneous.
  EXPECT_TRUE(ownerList[1] == firstList[0]);
  auto className = [](const TObjectHandle& face) {
    return face.GetLink(InterfaceInterfaceClass).GetString(InterfaceClassName);
  };
  EXPECT_EQ(className(firstList[0]), "MainInterface");
  EXPECT_EQ(className(ownerList[0]), "MainInterface");
  EXPECT_EQ(className(ownerList[2]), "Miscellaneous");
  // All three originals are gone once their copies are in the game.
  for (const TObjectHandle& original : {kept, shared, third}) EXPECT_TRUE(Find(project.Game(), original).IsNull());
}

}  // namespace

namespace {

TEST(VersionUpdate, AnimationsThatMirrorEachOtherKeepTheirFrames) {
  TUpdateTestProject project(171);
  TObjectHandle outfit =
      project.Create(eOutfits, project.CreateInGame(eCharacters, GameCharacterLinks), CharacterOutfits);
  // Two walk animations mirror each other, and only right has a frame.
  TObjectHandle left = project.Create(eAnimations, outfit, OutfitWalkAnimations);
  TObjectHandle right = project.Create(eAnimations, outfit, OutfitWalkAnimations);
  left.AddLink(AnimationMirror, right, false);
  right.AddLink(AnimationMirror, left, false);
  TObjectHandle rightFrame = project.Create(eAnimationFrames, right, AnimationPropertyFrames);
  ASSERT_TRUE(project.Game().UpdateVersion(171, false));
  // Still found under its own id as the same handle, and both animations list it: resolving the
  // mirrors neither deletes nor copies the frame.
  EXPECT_TRUE(Find(project.Game(), rightFrame) == rightFrame);
  TObjectList frames;
  left.GetLinks(AnimationPropertyFrames, 0, frames);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0] == rightFrame);
  right.GetLinks(AnimationPropertyFrames, 0, frames);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0] == rightFrame);
}

}  // namespace
