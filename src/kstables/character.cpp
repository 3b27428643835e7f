// Schema of the Characters table: project settings of a character and its
// run-time state, and the item list of TTCharacter.
#include "kstables/character.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "kstables/button.h"
#include "kstables/schemas.h"

// Stored as eBoth, where the tables above use eProject or eSavegame. Its field list mixes project
// Fields, eBoth state fields and savegame-only state fields.
TTypeGroup& GetCharacterTypeGroup() {
  static TTypeGroup group(xmlname::Character, eCharacters, eBoth, -1, -1, -1, -1);
  return group;
}

namespace {

using namespace xmlname;

constexpr TFieldSpec kCharacterFields[] = {
    Field(CharacterName, eKindLink, 23, -1),
    StateField(CharacterWalkingSound, eKindPath, eBoth, 23, -1, -1, -1),
    LinkField(CharacterInterfaces, eKindLinks, eInterfaces, 2, -1),
    Field(CharacterFont, eKindLink, 23, -1),
    StateField(CharacterCurrentOutfit, eKindLink, eBoth, 23, -1, -1, -1),
    StateField(CharacterCurrentCommentSet, eKindLink, eBoth, 23, -1, -1, -1),
    Field(CharacterDialogCursor, eKindLink, 23, -1),
    LinkField(CharacterDialogs, eKindLinks, eDialogs, 23, -1),
    LinkField(CharacterTexts, eKindLinks, eTexts, 23, 32),
    LinkField(CharacterActions, eKindLinks, eActions, 23, -1),
    LinkField(CharacterOutfits, eKindLinks, eOutfits, 23, -1),
    LinkField(CharacterCommentSets, eKindLinks, eCommentSets, 23, -1),
    Field(CharacterStartObject, eKindLink, 23, -1),
    LinkField(CharacterValues, eKindLinks, eValues, 24, -1),
    LinkField(CharacterConditions, eKindLinks, eConditions, 24, -1),
    Field(CharacterScale, eKindBool, 41, -1),
    Field(CharacterActiveDialogFont, eKindLink, 41, -1),
    Field(CharacterInactiveDialogFont, eKindLink, 57, -1),
    Field(CharacterDialogArea, eKindRect, 41, -1),
    Field(CharacterDialogActiveScrollUp, eKindSprite, 41, -1),
    Field(CharacterDialogInactiveScrollUp, eKindSprite, 41, -1),
    Field(CharacterDialogActiveScrollDown, eKindSprite, 41, -1),
    Field(CharacterDialogInactiveScrollDown, eKindSprite, 41, -1),
    Field(CharacterDialogSprite, eKindSprite, 41, -1),
    Field(CharacterDialogVerticalSpace, eKindInt, 41, -1),
    StateField(CharacterActive, eKindBool, eSavegame, 1, -1, -1, -1),
    StateField(CharacterScene, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(CharacterFollowCharacter, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(CharacterActionCharacter, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(CharacterFollowAction, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(CharacterFollowReachDistance, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(CharacterAnimState, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(CharacterDirection, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(CharacterState, eKindInt, eSavegame, 1, -1, -1, -1),
    StateField(CharacterPosition, eKindPoint, eSavegame, 1, -1, -1, -1),
    StateField(CharacterDestination, eKindPoint, eSavegame, 1, -1, -1, -1),
    StateField(CharacterDestinationObject, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(CharacterActiveCommand, eKindLink, eSavegame, 1, -1, -1, -1),
    StateField(CharacterInterfaceWithItems, eKindLink, eSavegame, -1, -1, 100, 114),
    StateField(CharacterAlpha, eKindInt, eSavegame, -1, -1, 47, 100),
    StateField(CharacterDestAlpha, eKindInt, eSavegame, -1, -1, 47, 100),
    StateField(CharacterTimeToDestAlpha, eKindInt, eSavegame, -1, -1, 47, 100),
    StateField(CharacterAnimIndex, eKindInt, eSavegame, -1, -1, 51, -1),
    StateField(CharacterScaleFactor, eKindInt, eBoth, 52, -1, 52, -1),
    StateField(CharacterVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(CharacterDestVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(CharacterTimeToDestVisibility, eKindInt, eSavegame, -1, -1, 100, -1),
    StateField(CharacterItems, eKindLinks, eSavegame, -1, -1, 114, -1),
    StateField(CharacterTint, eKindInt, eSavegame, -1, -1, 115, -1),
    StateField(CharacterActionDestPosition, eKindPoint, eBoth, 149, -1, 148, -1),
    StateField(CharacterSize, eKindFloat, eSavegame, -1, -1, 158, -1),
};

// With an owning project, a name text and a first outfit are created. That outfit is also linked
// as CharacterCurrentOutfit, so a new character starts in it. Scale on, scale factor 100, dialog
// spacing 10 and action destination (-1, -1) are set in every case.
void InitCharacterDefaults(TKestrovaneObject* object) {
  TObjectHandle character(object);
  if (TKestrovane* project = character.GetOwner()) {
    project->CreateObject(eTexts, character, CharacterName);
    TObjectHandle outfit = project->CreateObject(eOutfits, character, CharacterOutfits);
    character.AddLink(CharacterCurrentOutfit, outfit, true);
  }
  character.SetBool(CharacterScale, true, kWriteOnChange);
  character.SetInt(CharacterScaleFactor, 100, kWriteOnChange);
  character.SetInt(CharacterDialogVerticalSpace, 10, kWriteOnChange);
  character.SetPoint(CharacterActionDestPosition, TPoint{-1, -1}, kWriteOnChange);
}

// Passed as the second callback slot for run-time state. The result is 1 only when the final
// SetFloat of CharacterSize reports a write, so the earlier writes do not affect the return value.
int InitCharacterStateDefaults(TKestrovaneObject* object) {
  TObjectHandle character(object);
  character.SetBool(CharacterActive, true, kWriteOnChange);
  character.SetInt(CharacterAnimIndex, 0, kWriteOnChange);
  character.SetInt(CharacterVisibility, 100, kWriteOnChange);
  character.SetInt(CharacterDestVisibility, 100, kWriteOnChange);
  character.SetInt(CharacterTimeToDestVisibility, 0, kWriteOnChange);
  character.SetInt(CharacterDirection, 0, kWriteOnChange);
  character.SetInt(CharacterFollowReachDistance, -1, kWriteOnChange);
  character.SetInt(CharacterTint, -1, kWriteOnChange);
  return character.SetFloat(CharacterSize, 100.0f, kWriteOnChange) ? 1 : 0;
}

// Compares object ids rather than handles and returns the first match, or end() when none exists.
TObjectList::const_iterator FindItem(const TObjectList& items, const TObjectHandle& item) {
  return std::find_if(items.begin(), items.end(),
                      [&](const TObjectHandle& entry) { return entry.GetObjectId() == item.GetObjectId(); });
}

bool Contains(const TObjectList& items, const TObjectHandle& item) { return FindItem(items, item) != items.end(); }

// Item slots are the interface's InterfaceButtons of type eButtonPlaceholder. For example, three
// placeholders and two command buttons give 3.
int CountItemSlots(const TObjectHandle& interface) {
  TObjectList buttons;
  interface.GetLinks(InterfaceButtons, 0, buttons);
  return static_cast<int>(std::count_if(buttons.begin(), buttons.end(), [](const TObjectHandle& button) {
    return button.GetInt(ButtonType) == eButtonPlaceholder;
  }));
}

}  // namespace

// Unlike the other tables here, both the project and the state default callbacks are supplied.
void BuildCharacterTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetCharacterTypeGroup(), requestedVersion, currentVersion, kCharacterFields,
                 {InitCharacterDefaults, InitCharacterStateDefaults, nullptr});
}

bool TTCharacter::AddItem(const TObjectHandle& item, bool showNewItem) {
  // No character or no item is nothing carried: answering true would report
  // an item that never arrives.
  if (handle_.IsNull() || item.IsNull()) return false;
  TObjectList items;
  handle_.GetLinks(CharacterItems, 0, items);
  // A duplicate by object id returns false without writing the list.
  if (Contains(items, item)) return false;
  items.push_back(item);
  handle_.SetLinks(CharacterItems, items, true);
  // The count passed in is taken after push_back, so it includes the new item.
  if (showNewItem) ScrollInventoryToItem(static_cast<int>(items.size()));
  return true;
}

// Only the first interface with at least one slot is considered. The loop returns after it whether
// or not it scrolled, and interfaces without slots are skipped.
void TTCharacter::ScrollInventoryToItem(int itemCount) {
  TObjectList interfaces;
  handle_.GetLinks(CharacterInterfaces, 0, interfaces);
  for (TObjectHandle& interface : interfaces) {
    const int slots = CountItemSlots(interface);
    if (slots == 0) continue;
    // A negative step is used by its size, and a step of 0 disables scrolling.
    const long long step = std::llabs(static_cast<long long>(interface.GetInt(InterfaceScrollStepSize)));
    const long long start = interface.GetInt(InterfaceItemsScrollPosition);
    // Scrolls only when start plus slots falls short of the item count, meaning the last item is
    // past the visible slots.
    if (step > 0 && start + slots < itemCount) {
      // Whole steps until the slots reach the last item, counted at once and
      // in 64 bits, so a huge step or a far-off position cannot overflow.
      const long long steps = (itemCount - slots - start + step - 1) / step;
      // The position is capped at INT_MAX before narrowing back to the int field.
      const long long position = std::min<long long>(start + steps * step, INT_MAX);
      interface.SetInt(InterfaceItemsScrollPosition, static_cast<int>(position), kWriteNotifyOnChange);
    }
    return;
  }
}

// Because each accepted item joins the list being checked, duplicates within newItems are also
// added only once.
void TTCharacter::AddItems(const TObjectList& newItems) {
  TObjectList items;
  handle_.GetLinks(CharacterItems, 0, items);
  for (const TObjectHandle& item : newItems)
    if (!item.IsNull() && !Contains(items, item)) items.push_back(item);
  handle_.SetLinks(CharacterItems, items, true);
}

// Only the first entry with the item's object id is erased.
bool TTCharacter::RemoveItem(const TObjectHandle& item) {
  TObjectList items;
  handle_.GetLinks(CharacterItems, 0, items);
  const auto found = FindItem(items, item);
  if (found == items.end()) return false;
  items.erase(found);
  handle_.SetLinks(CharacterItems, items, true);
  return true;
}
