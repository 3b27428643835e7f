// The project upgrade to the current format version: the version gate, the
// chain of version steps, the pass every load goes through and the final
// checks of animations and game settings.
#include "baselib/log.h"
#include "datastruct/kestrovane.h"
#include "datastruct/oldestFormat.h"
#include "kstables/animation.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/value.h"
#include "kstables/versionSteps.h"

namespace {

using namespace xmlname;
using versionsteps::ForEachObject;
using versionsteps::kNotify;

// Depth of the parent names in the self-mirror warning.
constexpr int kQualifiedNameDepth = 3;
constexpr int kDefaultHorizontalScroll = 100;
constexpr int kDefaultVerticalScroll = 30;

// Objects placed nowhere stand on the first point of their scene's current
// way system.
void PlaceUnplacedObjects(TKestrovaneGame& game) {
  const TPoint unplaced{-1, -1};
  ForEachObject(game, eObjects, [&unplaced](TObjectHandle& object) {
    if (object.GetBool(ObjectIsItem) || object.GetPoint(ObjectPosition) != unplaced) return;
    const TObjectHandle scene = object.GetParent();
    TObjectList points;
    if (!IsInTable(scene, eScenes) ||
        !scene.GetLink(SceneCurrentWaySystem).GetLinks(WaySystemPoints, 0, points))
      return;
    object.SetPoint(ObjectPosition, points.front().GetPoint(PointPosition), kNotify);
  });
}

void SetScrollDistances(TKestrovaneGame& game) {
  TObjectHandle settings = game.GetGameObject();
  const TPoint resolution = settings.GetPoint(GameWindowResolution);
  const bool sized = resolution.x > 0 && resolution.y > 0;
  settings.SetInt(GameHorizontalScrollDistance, sized ? resolution.x / 6 : kDefaultHorizontalScroll,
                  versionsteps::kQuiet);
  settings.SetInt(GameVerticalScrollDistance, sized ? resolution.y / 16 : kDefaultVerticalScroll, versionsteps::kQuiet);
}

void RunEveryLoadPass(TKestrovaneGame& game) {
  PlaceUnplacedObjects(game);
  ForEachObject(game, eValues, [](TObjectHandle& value) {
    if (value.GetBool(ValueRandom))
      TTValue(value).SetRandom(value.GetInt(ValueRandomMin), value.GetInt(ValueRandomMax));
  });
  SetScrollDistances(game);
}

// A mirroring animation takes the values and frames of the animation it
// mirrors, keeping its own name and direction, with every sprite flipped.
void ResolveMirrors(TKestrovaneGame& game) {
  ForEachObject(game, eAnimations, [](TObjectHandle& animation) {
    TObjectHandle mirrored = animation.GetLink(AnimationMirror);
    if (mirrored.IsNull()) return;
    if (mirrored == animation)
      LOG_WARN("The animation '%s' (id: %d) mirrors itself.", animation.GetQualifiedName(kQualifiedNameDepth).c_str(),
               animation.GetObjectId().GetObjectId());
    const int direction = animation.GetInt(AnimationDirection);
    animation.CopyValuesFrom(mirrored, false, nullptr);
    animation.SetInt(AnimationDirection, direction, kNotify);
    TTAnimation(animation).SetSpritesMirrored();
    TObjectList frames;
    mirrored.GetLinks(AnimationPropertyFrames, 1, frames);
    // Rewriting the list drops the frames the animation owns; a list that
    // names them (an animation mirroring itself, or one mirrored back by its
    // own mirror) is left as it is so they are not lost.
    for (const TObjectHandle& frame : frames)
      if (frame.GetParent() == animation) return;
    animation.SetLinks(AnimationPropertyFrames, frames, true);
  });
}

bool HasFirstCharacterIfNeeded(const TKestrovaneGame& game) {
  if (game.GetObjectCount(eScenes) == 0 || !game.GetGameObject().GetLink(GameFirstCharacter).IsNull()) return true;
  LOG_ERR("The game must have one character activated as first character in the game settings");
  return false;
}

}  // namespace

bool TKestrovaneGame::UpdateVersion(int storedVersion, bool skipChecks) {
  if (storedVersion < kOldestUpdatableVersion) {
    LOG_ERR("%s", kOlderFormatRefusal);
    return false;
  }
  versionsteps::RunStepsBelow110(*this, storedVersion);
  versionsteps::RunStepsBelow114(*this, storedVersion);
  versionsteps::RunStepsBelow171(*this, storedVersion);
  RunEveryLoadPass(*this);
  if (skipChecks) return true;
  ResolveMirrors(*this);
  return HasFirstCharacterIfNeeded(*this);
}
