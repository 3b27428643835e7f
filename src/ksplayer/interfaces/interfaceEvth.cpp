// The reactions of interfaces to changes of their Interfaces objects.
#include "ksplayer/interfaces/interfaceEvth.h"

#include "datastruct/datagrp.h"
#include "ksplayer/gameControl.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

// It registers for field changes of its own Interfaces object; the destructor unregisters, so no
// events arrive after destruction.
THInterface::THInterface(const TObjectHandle& interface) : TGInterface(interface) {
  handle_.AddEventHandler(this, kEventFieldChanged);
}

THInterface::~THInterface() { handle_.RemoveEventHandler(this); }

// Only the field id decides the reaction; the key and the linked object are ignored.
void THInterface::OnEvent(int, int fieldId, TKestrovaneObject*) {
  TGameControl* control = GetGameControl();
  switch (fieldId) {
    case InterfaceOffset:
    case InterfaceDisplacement:
    case InterfaceSize:
      // A change to offset, displacement or size lays the interfaces out again around this one.
      if (control) control->LayoutInterfaces(false, this);
      break;
    case InterfaceVisibility:
      // A duration of 0 makes FadeTo apply the new visibility at once.
      FadeTo(handle_.GetInt(InterfaceVisibility), 0);
      break;
    case InterfaceDestVisibility:
      FadeTo(handle_.GetInt(InterfaceDestVisibility), handle_.GetInt(InterfaceTimeToDestVisibility));
      break;
    case InterfaceVisible:
      UpdateVisibility();
      if (control) control->LayoutInterfaces(true, this);
      break;
    case InterfaceActiveCommand:
      // notify is true, so the command is also written to the current character and the game
      // object.
      SetActiveCommand(handle_.GetLink(InterfaceActiveCommand), true);
      break;
    case InterfaceItemsScrollPosition: {
      // Any place within the items, not only whole steps.
      const int count = static_cast<int>(GetItems().size());
      // For example, with 5 items a position of 9 becomes 4 and -2 becomes 0.
      int position = handle_.GetInt(InterfaceItemsScrollPosition);
      if (position < 0 || count == 0) position = 0;
      else if (position >= count) position = count - 1;
      handle_.SetInt(InterfaceItemsScrollPosition, position, kWriteOnChange);
      UpdateScrollButtons();
      break;
    }
    default:
      break;
  }
}
