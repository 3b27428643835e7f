// The study's hotspots: the locked door to the garden, the painting, the
// window and the candle on the desk with its flickering flame.
#include <string>
#include <vector>

#include "canvas.h"
#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

// Creates a hotspot under the scene's SceneObjects with a rectangular polygon taken clockwise from
// the area's top-left corner, plus a stand point, a direction and ObjectCenter set to the area's
// bottom edge. For example, the door's {540, 68, 70, 140} gives the corners (540,68), (610,68),
// (610,208) and (540,208), and a center of 208.
TObjectHandle Hotspot(TDemoProject& demo, const TObjectHandle& scene, const char* name, const char* shown, TRect area,
                      TPoint standAt, int direction) {
  TObjectHandle object = demo.Create(eObjects, scene, SceneObjects, name);
  demo.Text(object, ObjectName, shown);
  object.SetVPoint(ObjectPolygon,
                   {{area.x, area.y}, {area.x + area.width, area.y}, {area.x + area.width, area.y + area.height},
                    {area.x, area.y + area.height}},
                   kWriteOnChange);
  object.SetPoint(ObjectPosition, standAt, kWriteOnChange);
  object.SetInt(ObjectDirection, direction, kWriteOnChange);
  object.SetInt(ObjectCenter, area.y + area.height, kWriteOnChange);
  return object;
}

// The candle with its flame at one of three heights; the candle's foot stands
// on the desk top at y 168.
TCanvas CandleFrame(int flicker) {
  // A 14 by 40 canvas placed at (470, 128) in AddCandle, so its bottom row lands at 128 + 40 =
  // 168. The body spans y 18 to 40, and the wick spans y 14 to 19.
  TCanvas candle(14, 40);
  candle.FillRect(3, 18, 8, 22, {236, 226, 196});
  candle.FillRect(3, 18, 2, 22, {250, 244, 224});
  candle.FillRect(6, 14, 2, 5, {40, 30, 20});
  // The outer flame's bottom stays at top + 3 + (6 - flicker) = 16 for every flicker, which keeps
  // its base on the wick. Only its tip moves, to y 4, 6 or 8 for flicker 0, 1 or 2.
  const double top = 7.0 + flicker;
  candle.FillEllipse(7, top + 3, 3.5, 6.0 - flicker, {250, 170, 40, 220});
  // A smaller bright core inside the outer flame, lowered by the same flicker.
  candle.FillEllipse(7, top + 5, 1.8, 3.0, {255, 240, 150});
  return candle;
}

void AddCandle(TDemoProject& demo, TDemoContext& context) {
  // The hotspot's area equals the frame's place and size, so the clickable rectangle covers the
  // drawn candle exactly.
  TObjectHandle candle = Hotspot(demo, context.study, "Candle", "candle", {470, 128, 14, 40}, {476, 222}, 90);
  std::vector<TSprite> frames;
  // The heights run 0, 1, 2, 1, so a looping animation rises and falls back without a jump.
  // frames.size() is read before each push_back, which names the entries candle0 to candle3.
  for (int flicker : {0, 1, 2, 1}) {
    const TCanvas frame = CandleFrame(flicker);
    frames.push_back(TDemoProject::Picture(demo.AddPicture("candle" + std::to_string(frames.size()), frame), 470, 128,
                                           frame));
  }
  TObjectHandle flame = demo.Animation(candle, ObjectAnimations, frames, 140, 0, {0, 0}, 0, "Flame");
  // The Flame animation is listed under ObjectAnimations and also linked as the object's
  // ObjectAnimation.
  candle.AddLink(ObjectAnimation, flame, false);
  demo.Say(demo.Action(candle, ObjectActions, kOnCommand, context.lookCommand), "A beeswax candle. It smells of honey.");
}

}  // namespace

// Reads study, the commands, keyItem, doorUnlocked, lockClickSound and gardenGateSpot from the
// context, so they must already be set. It sets context.studyWindow, which BuildScripts and
// BuildStartAction read, so it must run before them.
void BuildStudyObjects(TDemoProject& demo, TDemoContext& context) {
  TObjectHandle door = Hotspot(demo, context.study, "Door", "door", {540, 68, 70, 140}, {566, 222}, 0);
  TObjectHandle look = demo.Action(door, ObjectActions, kOnCommand, context.lookCommand);
  // The look branches on the same condition that the unlock action sets, so its text follows the
  // door's state.
  demo.Part(look, kPartIfCondition, context.doorUnlocked, {}, 0);
  demo.Say(look, "The door to the garden. It is open now.");
  demo.Part(look, kPartElse);
  demo.Say(look, "The door to the garden. Locked, of course.");
  demo.Part(look, kPartEndIf);

  // Both door actions use the use command. This one is tied to the key item, while the open action
  // below has none.
  TObjectHandle unlock =
      demo.Action(door, ObjectActions, kOnCommand, context.useCommand, context.keyItem, "Unlock the door");
  demo.Part(unlock, kPartSetCondition, context.doorUnlocked, {}, 0);
  demo.Part(unlock, kPartAddRemoveItem, context.keyItem, {}, 1);
  // PLAY_SOUND: Path the sound, Int its volume, AltInt its balance (right).
  demo.Part(unlock, kPartPlaySound, {}, {}, 90, 60).SetPath(ActionPartPath, context.lockClickSound, kWriteOnChange);
  demo.Say(unlock, "Click! The door is unlocked.");

  TObjectHandle open = demo.Action(door, ObjectActions, kOnCommand, context.useCommand, {}, "Open the door");
  demo.Part(open, kPartIfCondition, context.doorUnlocked, {}, 0);
  // Leads to the garden's gate spot; the gate's use action in BuildGardenObjects leads back to the
  // study's door spot.
  demo.Part(open, kPartChangeScene, context.gardenGateSpot, {}, 1, -1);
  demo.Part(open, kPartElse);
  demo.Say(open, "It is locked.");
  demo.Part(open, kPartEndIf);

  TObjectHandle painting = Hotspot(demo, context.study, "Painting", "painting", {244, 44, 92, 72}, {290, 222}, 90);
  // Every look counts; from the third on the hero has seen enough of it.
  TObjectHandle looks = demo.Create(eValues, context.study, SceneValues, "Painting looks");
  // The counter starts at 0 in each new game, as a value object of the study scene.
  looks.SetInt(ValueInt, 0, kWriteOnChange);
  TObjectHandle lookAtPainting = demo.Action(painting, ObjectActions, kOnCommand, context.lookCommand);
  demo.Part(lookAtPainting, kPartSetValue, looks, {}, 1, 1);
  demo.Part(lookAtPainting, kPartIfValue, looks, {}, 4, 3);
  demo.Say(lookAtPainting, "I could paint it from memory by now.");
  // Looks that fail the value test fall to this branch and get the painting's description.
  demo.Part(lookAtPainting, kPartElse);
  demo.Say(lookAtPainting, "A lighthouse in a storm. Grandfather painted it.");
  demo.Part(lookAtPainting, kPartEndIf);
  demo.Say(demo.Action(painting, ObjectActions, kOnCommand, context.takeCommand), "It belongs on that wall.");

  // Its look runs a script (BuildScripts).
  context.studyWindow = Hotspot(demo, context.study, "Window", "window", {56, 36, 118, 108}, {114, 222}, 90);

  AddCandle(demo, context);
}

void BuildGardenObjects(TDemoProject& demo, TDemoContext& context) {
  TObjectHandle gate = Hotspot(demo, context.garden, "Gate", "gate", {22, 96, 78, 112}, {120, 236}, 180);
  demo.Say(demo.Action(gate, ObjectActions, kOnCommand, context.lookCommand), "The gate back into the house.");
  TObjectHandle back = demo.Action(gate, ObjectActions, kOnCommand, context.useCommand);
  demo.Part(back, kPartChangeScene, context.studyDoorSpot, {}, 1, -1);

  TObjectHandle flowers = Hotspot(demo, context.garden, "Flowers", "flowers", {314, 208, 186, 44}, {404, 264}, 90);
  // The flowers hotspot is kept in the context as well as built here.
  context.gardenFlowers = flowers;
  demo.Say(demo.Action(flowers, ObjectActions, kOnCommand, context.lookCommand),
           "Roses, tulips and something purple I cannot name.");
  demo.Say(demo.Action(flowers, ObjectActions, kOnCommand, context.takeCommand), "The gardener would not like that.");

  TObjectHandle tree = Hotspot(demo, context.garden, "Tree", "apple tree", {654, 36, 150, 184}, {700, 236}, 90);
  demo.Say(demo.Action(tree, ObjectActions, kOnCommand, context.lookCommand), "An old apple tree, full of blossoms.");
}
