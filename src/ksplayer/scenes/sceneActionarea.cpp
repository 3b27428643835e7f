// Scene action areas and the map of every scene's areas.
#include "ksplayer/scenes/sceneActionarea.h"

#include <unordered_map>

#include "baselib/log.h"
#include "datastruct/kestrovane.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "graphicslib/rect_ops.h"
#include "ksplayer/runningGame.h"

using namespace xmlname;

namespace {

// Scene id (24 bits) -> its areas.
std::unordered_map<int, TSceneActionAreas>& AreaMap() {
  // A function-local static, built on first use and kept until DeleteSceneActionAreas clears it.
  static std::unordered_map<int, TSceneActionAreas> map;
  return map;
}

}  // namespace

TSceneActionArea::TSceneActionArea(const TObjectHandle& area) : area_(area) {
  TVPoint outline;
  area.GetVPoint(ActionAreaPolygon, outline);
  // A bad outline only logs a warning; the area is still built with the polygons the split left.
  if (!SplitPolygons(outline, polygons_))
    LOG_WARN("Illegal polygon border for action area '%s' (id: %d)", area.GetQualifiedName(3).c_str(),
             area.GetObjectId().GetObjectId());
  bounds_ = GetPolygonsBounds(polygons_);
  TObjectList actions;
  area.GetLinks(ActionAreaActions, 0, actions);
  for (const TObjectHandle& action : actions)
    if (action.GetBool(AreaActionExecuteAlways)) executeAlways_ = true;
}

bool TSceneActionArea::Contains(const TPoint& point) const {
  // The bounding rectangle is tested first, so most points are rejected without a polygon test.
  return RectContainsPoint(bounds_, point) && IsPointInPolygons(point, polygons_);
}

bool TSceneActionArea::AppliesToCharacter(const TObjectHandle& character) const {
  // Without execute-always, only characters in the shown scene count. After that, any area action
  // meant for the character is enough.
  if (!executeAlways_ && !(character.GetLink(CharacterScene) == ShownSceneObject())) return false;
  TObjectList actions;
  area_.GetLinks(ActionAreaActions, 0, actions);
  for (const TObjectHandle& action : actions)
    if (IsAreaActionFor(action, character)) return true;
  return false;
}

bool IsAreaActionFor(const TObjectHandle& areaAction, const TObjectHandle& character) {
  const TObjectHandle who = areaAction.GetLink(AreaActionCharacter);
  // An empty or "any" character makes the action apply to every character.
  return who.IsEmpty() || who.IsAny() || who == character;
}

// Areas are appended to the map, so DeleteSceneActionAreas must run before a rebuild or every area
// would be listed twice.
void BuildSceneActionAreas(TKestrovane& project) {
  TObjectList scenes;
  project.GetTableObjects(eScenes, &scenes, false);
  for (const TObjectHandle& scene : scenes) {
    TObjectList areas;
    scene.GetLinks(SceneActionAreas, 0, areas);
    for (const TObjectHandle& area : areas)
      AreaMap()[scene.GetObjectId().GetObjectId()].push_back(std::make_unique<TSceneActionArea>(area));
  }
}

const TSceneActionAreas* FindSceneActionAreas(const TObjectHandle& scene) {
  // Returns null for an empty scene and for a scene that has no areas.
  if (scene.IsEmpty()) return nullptr;
  auto it = AreaMap().find(scene.GetObjectId().GetObjectId());
  return it == AreaMap().end() ? nullptr : &it->second;
}

void DeleteSceneActionAreas() { AreaMap().clear(); }
