// The two scenes: their background pictures, way systems, the spots where
// the hero arrives, and the conditions the study's puzzle keeps.
#include <cmath>

#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

// The garden is wider than the game, which is why it scrolls on its edges.
constexpr int kGardenWidth = 960;

// Painted back to front: each later fill covers what lies under it.
TCanvas StudyBackground() {
  TCanvas room(kGameWidth, kSceneHeight);
  room.VerticalGradient(0, 0, kGameWidth, 200, {214, 196, 160}, {176, 150, 112});
  // Wallpaper stripes.
  for (int x = 0; x < kGameWidth; x += 32) room.FillRect(x, 0, 10, 200, {200, 180, 140, 90});
  // Floor boards.
  room.VerticalGradient(0, 200, kGameWidth, 100, {120, 78, 44}, {86, 52, 28});
  // Board seams run every 16 pixels from y 212: 212, 228, 244 and so on.
  for (int y = 212; y < kSceneHeight; y += 16) room.FillRect(0, y, kGameWidth, 1, {70, 42, 22});
  // This dark strip, from y 196 to 204, covers the seam between the wall at 200 and the floor.
  room.FillRect(0, 196, kGameWidth, 8, {90, 60, 36});
  // Window with sky and a tree top.
  room.FillRect(56, 36, 118, 108, {110, 80, 50});
  room.VerticalGradient(62, 42, 106, 96, {120, 170, 230}, {190, 220, 245});
  room.FillEllipse(138, 118, 26, 18, {60, 130, 60});
  room.FillRect(113, 42, 4, 96, {110, 80, 50});
  room.FillRect(62, 88, 106, 4, {110, 80, 50});
  // Painting of a lighthouse.
  room.FillRect(244, 44, 92, 72, {150, 110, 40});
  room.VerticalGradient(250, 50, 80, 40, {70, 90, 140}, {140, 150, 180});
  room.VerticalGradient(250, 90, 80, 20, {40, 60, 110}, {20, 40, 80});
  room.FillPolygon({{284, 98}, {292, 98}, {290, 62}, {286, 62}}, {230, 230, 230});
  room.FillRect(285, 58, 6, 5, {250, 220, 90});
  // Desk.
  room.FillRect(372, 168, 140, 12, {100, 62, 32});
  room.FillRect(380, 180, 10, 38, {80, 48, 24});
  room.FillRect(494, 180, 10, 38, {80, 48, 24});
  room.FillRect(392, 180, 100, 20, {90, 56, 28});
  room.FillRect(436, 184, 12, 4, {200, 170, 90});
  // Door in the right wall.
  room.FillRect(534, 62, 82, 146, {70, 44, 24});
  room.FillRect(540, 68, 70, 140, {128, 80, 40});
  room.FrameRect(548, 78, 54, 52, 3, {100, 62, 30});
  room.FrameRect(548, 140, 54, 56, 3, {100, 62, 30});
  room.FillEllipse(600, 142, 4, 4, {220, 190, 80});
  // Rug.
  room.FillEllipse(290, 262, 130, 26, {140, 40, 40});
  room.FillEllipse(290, 262, 112, 20, {170, 70, 50});
  return room;
}

TCanvas GardenBackground() {
  TCanvas garden(kGardenWidth, kSceneHeight);
  garden.VerticalGradient(0, 0, kGardenWidth, 150, {110, 170, 235}, {200, 225, 245});
  garden.FillEllipse(800, 50, 26, 26, {255, 240, 170});
  // Eight hills, centred at x 0, 150, … 1050 so they run past both edges. The ground gradient
  // drawn next covers all of them below y 150.
  for (int x = -60; x < kGardenWidth + 60; x += 150) garden.FillEllipse(x + 60, 160, 110, 50, {110, 160, 100});
  garden.VerticalGradient(0, 150, kGardenWidth, 150, {90, 160, 70}, {50, 110, 40});
  // Hedge along the back.
  for (int x = 0; x < kGardenWidth; x += 20) garden.FillEllipse(x + 10, 168, 18, 24, {40, 100, 45});
  // The scalloped hedge tops are joined by a solid band from y 168 to 190.
  garden.FillRect(0, 168, kGardenWidth, 22, {40, 100, 45});
  // Gravel path.
  garden.FillPolygon({{60, 300}, {140, 190}, {200, 190}, {260, 300}}, {190, 170, 130});
  // Gate in the hedge at the left.
  garden.FillRect(22, 96, 8, 112, {120, 90, 50});
  // Gate posts stand at x 22 and 92, with six slats between them at x 34..84 and rails at y 120
  // and 180.
  garden.FillRect(92, 96, 8, 112, {120, 90, 50});
  for (int x = 34; x < 90; x += 10) garden.FillRect(x, 104, 4, 100, {150, 115, 65});
  garden.FillRect(30, 120, 62, 5, {150, 115, 65});
  garden.FillRect(30, 180, 62, 5, {150, 115, 65});
  // Flower beds.
  const TColour petals[] = {{230, 60, 80}, {250, 200, 60}, {200, 90, 200}, {250, 250, 250}};
  // 28 flowers in two rows of 14, with the petal colours cycling through four. The second row is
  // shifted 6 pixels right and 16 down; for example, i = 15 lands at (338, 238).
  for (int i = 0; i < 28; ++i) {
    const double x = 320 + (i % 14) * 12 + (i / 14) * 6;
    const double y = 222 + (i / 14) * 16;
    garden.FillRect(static_cast<int>(x), static_cast<int>(y), 2, 12, {40, 90, 30});
    garden.FillEllipse(x + 1, y, 5, 5, petals[i % 4]);
  }
  // Tree.
  garden.FillRect(712, 110, 24, 110, {100, 70, 40});
  garden.FillEllipse(724, 96, 70, 60, {50, 120, 50});
  garden.FillEllipse(690, 120, 40, 34, {60, 140, 60});
  garden.FillEllipse(760, 118, 44, 36, {60, 135, 55});
  return garden;
}

// A way system of the scene: the walkable border and way points at its
// corners, all connected, with the character's size at their height.
void BuildWaySystem(TDemoProject& demo, TObjectHandle scene, const TVPoint& border,
                    const std::vector<std::pair<TPoint, int>>& points) {
  // The points are created without a parent and only linked into the way system.
  TObjectHandle waySystem = demo.Create(eWaySystems, scene, SceneWaySystems, "Floor");
  waySystem.SetVPoint(WaySystemBorder, border, kWriteOnChange);
  TObjectList created;
  for (const auto& [position, size] : points) {
    TObjectHandle point = demo.Create(ePoints, {}, -1);
    point.SetPoint(PointPosition, position, kWriteOnChange);
    point.SetInt(PointSize, size, kWriteOnChange);
    waySystem.AddLink(WaySystemPoints, point, false);
    created.push_back(point);
  }
  // Every ordered pair of distinct points gets a relation, so 4 points make 12 links, both
  // directions each.
  for (TObjectHandle& point : created)
    for (const TObjectHandle& other : created)
      if (!(point == other)) point.AddLink(PointRelations, other, false);
  // The way system is linked as the scene's current one.
  scene.AddLink(SceneCurrentWaySystem, waySystem, false);
}

TObjectHandle Spot(TDemoProject& demo, const TObjectHandle& scene, const char* name, TPoint position, int direction) {
  TObjectHandle spot = demo.Create(eObjects, scene, SceneObjects, name);
  spot.SetPoint(ObjectPosition, position, kWriteOnChange);
  spot.SetInt(ObjectDirection, direction, kWriteOnChange);
  return spot;
}

TObjectHandle PlainCondition(TDemoProject& demo, const TObjectHandle& scene, const char* name) {
  TObjectHandle condition = demo.Create(eConditions, scene, SceneConditions, name);
  condition.SetBool(ConditionIsVariable, true, kWriteOnChange);
  condition.SetBool(ConditionValue, false, kWriteOnChange);
  return condition;
}

}  // namespace

// Must run before the builders that read context.study, garden, keyTaken, doorUnlocked and the
// spots. The study is linked as the first scene.
void BuildScenes(TDemoProject& demo, TDemoContext& context) {
  TObjectHandle study = demo.Create(eScenes, demo.Game(), GameSceneLinks, "Study");
  const TCanvas room = StudyBackground();
  study.SetSprite(SceneSprite, TDemoProject::Picture(demo.AddPicture("study", room), 0, 0, room), kWriteOnChange);
  demo.Text(study, SceneName, "Study");
  // The border is the floor rectangle 20..620 by 206..296, with a way point 20 pixels inside each
  // corner. The size is 85 at the back and 100 at the front.
  BuildWaySystem(demo, study, {{20, 206}, {620, 206}, {620, 296}, {20, 296}},
                 {{{40, 214}, 85}, {{600, 214}, 85}, {{600, 290}, 100}, {{40, 290}, 100}});
  // The start spot is on the rug, facing 270 degrees.
  context.studyStart = Spot(demo, study, "Start", {300, 262}, 270);
  // This spot lies in front of the door, which spans x 534..616, and faces 180 degrees.
  context.studyDoorSpot = Spot(demo, study, "By the door", {566, 222}, 180);
  context.keyTaken = PlainCondition(demo, study, "KeyTaken");
  context.doorUnlocked = PlainCondition(demo, study, "DoorUnlocked");
  demo.Game().AddLink(GameFirstScene, study, false);
  context.study = study;

  TObjectHandle garden = demo.Create(eScenes, demo.Game(), GameSceneLinks, "Garden");
  const TCanvas outside = GardenBackground();
  garden.SetSprite(SceneSprite, TDemoProject::Picture(demo.AddPicture("garden", outside), 0, 0, outside),
                   kWriteOnChange);
  demo.Text(garden, SceneName, "Garden");
  garden.SetBool(SceneScrollOnEdges, true, kWriteOnChange);
  BuildWaySystem(demo, garden, {{10, 196}, {950, 196}, {950, 296}, {10, 296}},
                 {{{30, 204}, 80}, {{930, 204}, 80}, {{930, 290}, 100}, {{30, 290}, 100}});
  // This spot lies just right of the gate, which spans x 22..100, and faces 0 degrees.
  context.gardenGateSpot = Spot(demo, garden, "By the gate", {120, 236}, 0);
  context.garden = garden;
}
