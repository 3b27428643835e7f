// The brass key: an inventory item, and the key lying on the study's desk.
#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

// 40 by 20 picture with the ring centred at (8, 10), the shaft running from x 14 to 38, and two
// teeth hanging below it.
TCanvas KeyPicture() {
  TCanvas key(40, 20);
  const TColour brass{210, 170, 60};
  key.FillEllipse(8, 10, 7, 7, brass);
  key.FillEllipse(8, 10, 3, 3, {0, 0, 0, 0});
  key.FillRect(8, 10, 1, 1, {0, 0, 0, 0});
  key.FillRect(14, 8, 24, 4, brass);
  key.FillRect(30, 12, 3, 5, brass);
  key.FillRect(35, 12, 3, 4, brass);
  // Cut out the ring's hole properly.
  for (int y = 7; y <= 13; ++y)
    for (int x = 5; x <= 11; ++x)
      if ((x - 8) * (x - 8) + (y - 10) * (y - 10) <= 5) key.Set(x, y, {0, 0, 0, 0});
  // Before this return, every pixel whose squared distance from (8, 10) is at most 5 has been set
  // transparent with Set. For example, (10, 11) gives 4 + 1 = 5.
  return key;
}

}  // namespace

// Reads context.study, keyTaken and the look and take commands, so it must run after the scenes
// and commands exist.
void BuildKeyItem(TDemoProject& demo, TDemoContext& context) {
  const TCanvas picture = KeyPicture();
  const std::string entry = demo.AddPicture("key", picture);

  TObjectHandle item = demo.Create(eObjects, demo.Game(), GameItems, "Brass key");
  item.SetBool(ObjectIsItem, true, kWriteOnChange);
  demo.Text(item, ObjectName, "brass key");
  demo.SpriteObject(item, ObjectSprite, TDemoProject::Picture(entry, 0, 0, picture));
  TObjectHandle look = demo.Action(item, ObjectActions, kOnCommand, context.lookCommand);
  demo.Say(look, "An old brass key. It smells of rust and adventure.");
  context.keyItem = item;

  // The same key on the desk until it is taken.
  TObjectHandle onDesk = demo.Create(eObjects, context.study, SceneObjects, "Key on the desk");
  demo.Text(onDesk, ObjectName, "brass key");
  // The desk copy reuses the same picture entry, placed at (424, 152) so it lies on the desk top
  // that begins at y 168.
  demo.SpriteObject(onDesk, ObjectSprite, TDemoProject::Picture(entry, 424, 152, picture));
  // The clickable polygon, 420..468 by 148..176, encloses the 40 by 20 sprite with a margin of a
  // few pixels.
  onDesk.SetVPoint(ObjectPolygon, {{420, 148}, {468, 148}, {468, 176}, {420, 176}}, kWriteOnChange);
  onDesk.SetPoint(ObjectPosition, TPoint{444, 232}, kWriteOnChange);
  onDesk.SetInt(ObjectDirection, 90, kWriteOnChange);
  onDesk.SetInt(ObjectCenter, 220, kWriteOnChange);
  // Because of the negation, the desk key shows only while keyTaken is false.
  onDesk.AddLink(ObjectCondition, context.keyTaken, false);
  onDesk.SetBool(ObjectConditionNegate, true, kWriteOnChange);

  TObjectHandle take = demo.Action(onDesk, ObjectActions, kOnCommand, context.takeCommand, {}, "Take the key");
  // The take action's parts run in the order they are added: the item is added first, then the
  // condition is set, then the line is spoken.
  demo.Part(take, kPartAddRemoveItem, context.keyItem, {}, 0, 1);
  demo.Part(take, kPartSetCondition, context.keyTaken, {}, 0);
  demo.Say(take, "Got it!");
  demo.Say(demo.Action(onDesk, ObjectActions, kOnCommand, context.lookCommand), "A small brass key lies on the desk.");
}
