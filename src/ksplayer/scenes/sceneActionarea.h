// Scene action areas: the outlines in a scene where walking characters
// start actions. The areas of every scene are built once after the game is
// loaded and kept in one process-wide map by scene until the game ends.
#pragma once

#include <memory>
#include <vector>

#include "baselib/geometry.h"
#include "datastruct/objecthandle.h"
#include "ksplayer/ways/polygons.h"

class TKestrovane;

class TSceneActionArea {
 public:
  // An ActionAreas object.
  explicit TSceneActionArea(const TObjectHandle& area);

  const TObjectHandle& GetHandle() const { return area_; }
  TRect GetBoundingRect() const { return bounds_; }
  bool ExecutesAlways() const { return executeAlways_; }
  // Inside the bounding box and the outline (even-odd).
  bool Contains(const TPoint& point) const;
  // One of its area actions is for this character (or any character); a
  // character outside the shown scene counts only when one executes always.
  bool AppliesToCharacter(const TObjectHandle& character) const;

 private:
  TObjectHandle area_;
  TPolygonList polygons_;
  TRect bounds_;
  bool executeAlways_ = false;
};

using TSceneActionAreas = std::vector<std::unique_ptr<TSceneActionArea>>;

// An AreaActions object is for the character when it names none, any or
// that character.
bool IsAreaActionFor(const TObjectHandle& areaAction, const TObjectHandle& character);

// Builds the areas of every scene of the project (game start).
void BuildSceneActionAreas(TKestrovane& project);
// The scene's areas in SceneActionAreas order; null when it has none.
const TSceneActionAreas* FindSceneActionAreas(const TObjectHandle& scene);
// Deletes every area (game end).
void DeleteSceneActionAreas();
