// Commands, scroll arrows, slots and areas of interfaces.
#include "ksplayer/interfaces/buttonGame.h"

#include "datastruct/datagrp.h"
#include "datastruct/parentWalk.h"
#include "kstables/button.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

bool IsClick(int kind) { return kind == kEventLeftClick || kind == kEventLeftDoubleClick || kind == kEventLeftHold; }

}  // namespace

TObjectHandle InterfaceOfButton(const TObjectHandle& button) {
  // A command inside a command group hangs under the group's button, and a
  // group may hang in another group.
  return FindAncestor(button,
                      [](const TObjectHandle& holder) { return holder.GetObjectId().GetTableId() == eInterfaces; });
}

void TGCommand::HandleEvent(TObjectEvent& event) {
  if (IsClick(event.kind)) {
    // The interface answers by making it the active command, so the action
    // it has for itself is found on the first click.
    TObjectHandle interface = InterfaceOfButton(handle_);
    if (!interface.IsNull()) {
      interface.AddLink(InterfaceActiveCommand, handle_, true);
      event.command = interface.GetLink(InterfaceActiveCommand);
    }
  }
  TManagedObject::HandleEvent(event);
}

TGScrollButton::TGScrollButton(const TObjectHandle& button, TGInterface* owner)
    : THButton(button, owner), scrollUp_(button.GetInt(ButtonType) == eButtonScrollUp) {}

void TGScrollButton::HandleEvent(TObjectEvent& event) {
  if (IsClick(event.kind)) {
    // No bound here: the interface keeps the position within its items when
    // it is told of the change.
    TObjectHandle interface = InterfaceOfButton(handle_);
    const int step = interface.GetInt(InterfaceScrollStepSize);
    const int position = interface.GetInt(InterfaceItemsScrollPosition);
    interface.SetInt(InterfaceItemsScrollPosition, scrollUp_ ? position - step : position + step,
                     kWriteNotifyOnChange);
  }
  TManagedObject::HandleEvent(event);
}

std::unique_ptr<THButton> CreateButton(const TObjectHandle& button, TGInterface* owner) {
  if (button.IsNull()) return nullptr;
  switch (button.GetInt(ButtonType)) {
    case eButtonPlaceholder: return std::make_unique<TGPlaceHolder>(button, owner);
    case eButtonScrollUp:
    case eButtonScrollDown: return std::make_unique<TGScrollButton>(button, owner);
    case eButtonCommand:
    case eButtonCommandInGroup: return std::make_unique<TGCommand>(button, owner);
    case eButtonActionArea: return std::make_unique<TGActionArea>(button, owner);
    default: return nullptr;
  }
}
