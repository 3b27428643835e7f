// Typed accessor of Characters objects: the list of items a character
// carries, with the inventory scrolled so that a new item shows.
#pragma once

#include "kstables/kesObjRef.h"

// Values of CharacterAnimState.
enum TCharacterAnimState : int {
  eNoAnim = 0,
  eWalkAnim = 1,
  eTalkAnim = 2,
  eStandingAnim = 3,
  eCharacterAnim = 4,
  eRandomAnim = 5,
};

class TTCharacter : public TKesObjRef {
 public:
  using TKesObjRef::TKesObjRef;

  // Appends the item (compared by object id); false when already carried or
  // when the character or the item is empty.
  // With showNewItem the first of the character's interfaces with item slots
  // scrolls forward by whole steps until the last item is in view.
  bool AddItem(const TObjectHandle& item, bool showNewItem);
  // Appends every item not carried yet (empty ones are skipped); stores the
  // list even when unchanged.
  void AddItems(const TObjectList& items);
  // Removes the item; false (nothing written) when it is not carried.
  bool RemoveItem(const TObjectHandle& item);

 private:
  void ScrollInventoryToItem(int itemCount);
};
