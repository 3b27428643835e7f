// Repairs made before a project is saved: outfit animation lists ordered by
// direction, and item animations named after their items.
#include <algorithm>
#include <vector>

#include "datastruct/objecthandle.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"

namespace {

// Runs the repairs made at save time: the walk, talk and standing animation lists of every outfit
// are reordered, and each game item's animation takes its item's name. Ordering sorts the linked
// animations by direction, keeps their stored order among equal directions, and then rewrites the
// orders as 0, 1, 2 and so on. Items without an animation are skipped, and ValidateBeforeSave
// returns true whatever the interactive flag says.
void OrderByDirection(const TObjectHandle& outfit, int field) {
  TObjectList animations;
  outfit.GetLinks(field, 0, animations);
  struct TKeyed {
    int direction;
    int order;
    TKestrovaneObject* animation;
  };
  std::vector<TKeyed> keyed;
  for (const TObjectHandle& animation : animations)
    keyed.push_back({animation.GetInt(xmlname::AnimationDirection), animation.GetOrder(), animation.Get()});
  std::stable_sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
    return a.direction != b.direction ? a.direction < b.direction : a.order < b.order;
  });
  int order = 0;
  for (const TKeyed& entry : keyed) entry.animation->SetOrder(order++);
}

}  // namespace

bool TKestrovaneGame::ValidateBeforeSave(bool /*interactive*/) {
  TObjectList outfits;
  GetTableObjects(eOutfits, &outfits, false);
  for (const TObjectHandle& outfit : outfits)
    for (int field : {xmlname::OutfitWalkAnimations, xmlname::OutfitTalkAnimations, xmlname::OutfitStandingAnimations})
      OrderByDirection(outfit, field);

  TObjectList items;
  GetGameObject().GetLinks(xmlname::GameItems, 0, items);
  for (const TObjectHandle& item : items) {
    TObjectHandle animation = item.GetLink(xmlname::ObjectAnimation);
    if (!animation.IsNull()) animation.SetName(item.GetName());
  }
  return true;
}
